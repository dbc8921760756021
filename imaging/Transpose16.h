// A 16 x 16 block of bytes transposed in registers, for the sample-by-sample layouts of the
// scan conversion.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

// Row i of the result is column kBitReversed[i] of the input.
inline constexpr int kBitReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

inline void Transpose16(__m128i* r) {
    __m128i t[16];
    __m128i u[16];
    for (int i = 0; i < 8; ++i) {
        t[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        t[i + 8] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        u[i] = _mm_unpacklo_epi16(t[2 * i], t[2 * i + 1]);
        u[i + 8] = _mm_unpackhi_epi16(t[2 * i], t[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        t[i] = _mm_unpacklo_epi32(u[2 * i], u[2 * i + 1]);
        t[i + 8] = _mm_unpackhi_epi32(u[2 * i], u[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        r[i] = _mm_unpacklo_epi64(t[2 * i], t[2 * i + 1]);
        r[i + 8] = _mm_unpackhi_epi64(t[2 * i], t[2 * i + 1]);
    }
}
#endif
