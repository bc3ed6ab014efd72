#pragma once

// Marks a hot loop to be compiled twice, for the baseline processor and for
// AVX2; the better one is picked when the program starts. Built with
// TERVALE_NO_VECTOR_CLONES, the loop is compiled once, for the processor the
// build targets (the tests build each copy that way).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TERVALE_NO_VECTOR_CLONES)
#define TERVALE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TERVALE_VECTOR_CLONES
#endif

// The same for loops of float arithmetic, also for AVX-512 (twice the vector
// registers). The file must be compiled with -ffp-contract=off: no clone may
// fuse a multiply and an add, so that all give the same bits. Whatever such
// a loop calls must be inlined into it (always_inline): a function compiled
// for another processor is not inlined otherwise.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TERVALE_NO_VECTOR_CLONES)
#define TERVALE_FLOAT_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define TERVALE_FLOAT_CLONES
#endif
