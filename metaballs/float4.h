// Four floats worked on together: GCC's and Clang's vector extension, which compiles to SSE2 on
// x86-64 and to the target's own vector instructions (or plain scalar code) elsewhere. Every
// operation is the scalar one lane by lane, rounded the same way, so that code written on
// Float4 gives bit for bit what the same expression gives on floats.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16))); // comparisons: -1 true, 0 false per lane

inline Float4 loadFloat4(const float* from) {
    Float4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

inline Int4 loadInt4(const int32_t* from) {
    Int4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// The lanes with their sign bit flipped where `bits` has it: -v there, exactly.
inline Float4 flipSign(Float4 v, Int4 bits) {
    return Float4(Int4(v) ^ bits);
}

inline void storeFloat4(float* to, Float4 v) {
    std::memcpy(to, &v, sizeof v);
}

// Correctly rounded, as std::sqrt on a float.
inline Float4 sqrtFloat4(Float4 v) {
#if defined(__SSE2__)
    return Float4(_mm_sqrt_ps(__m128(v)));
#else
    for (int lane = 0; lane < 4; ++lane)
        v[lane] = std::sqrt(v[lane]);
    return v;
#endif
}

// Bit `lane` set where the lane is true.
inline uint32_t laneBits(Int4 condition) {
#if defined(__SSE2__)
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(__m128i(condition))));
#else
    uint32_t bits = 0;
    for (int lane = 0; lane < 4; ++lane)
        bits |= uint32_t(condition[lane] & 1) << lane;
    return bits;
#endif
}
