#pragma once

// The vector types the renderer works several pixels, cells or points in at
// once (GCC's and Clang's vector extensions: the operators work lane by
// lane), their loads and stores at any alignment, and their bits taken as
// another type. Every helper that takes or gives a vector by value, lambdas
// included, is always inlined: a loop compiled for several processors then
// takes it in (a function compiled for another processor is not inlined
// otherwise), and a 32-byte vector is never passed between code compiled
// with and without AVX, which pass it differently.
#include <cstdint>
#include <cstring>

namespace tervale::preview {

using I32x4 = std::int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));
using I32x8 = std::int32_t __attribute__((vector_size(32)));
using U32x8 = std::uint32_t __attribute__((vector_size(32)));
using F32x8 = float __attribute__((vector_size(32)));

template <typename Vector>
__attribute__((always_inline)) inline Vector LoadLanes(const void* from)
{
    Vector lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <typename Vector>
__attribute__((always_inline)) inline void StoreLanes(void* to, const Vector& lanes)
{
    std::memcpy(to, &lanes, sizeof lanes);
}

// std::bit_cast, always inlined (std::bit_cast itself is an ordinary function).
template <typename To, typename From>
__attribute__((always_inline)) inline To BitCast(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

} // namespace tervale::preview
