#pragma once

// Marks a hot loop to be compiled twice, for the baseline processor and for
// AVX2; the better one is picked when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TERVALE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TERVALE_VECTOR_CLONES
#endif
