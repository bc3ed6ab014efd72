#pragma once

// The vector types the renderer works several pixels, cells or points in at
// once (GCC's and Clang's vector extensions: the operators work lane by
// lane), and their loads and stores at any alignment. Helpers on them are
// always inlined, so that a loop compiled for several processors takes them
// in (a function compiled for another processor is not inlined otherwise).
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

} // namespace tervale::preview
