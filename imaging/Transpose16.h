// A 16 x 16 block of bytes transposed in registers, for the sample-by-sample layouts of the
// scan conversion.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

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

// Sixteen lines' high and low bytes of samples sb..sb+15 (one register per line) stored
// sample by sample into the two planes, at column lb.
inline void StoreTransposedPlanes(__m128i* rowsHi, __m128i* rowsLo, uint8_t* hi, uint8_t* lo, int stride,
                                  int sb, int lb) {
    Transpose16(rowsHi);
    Transpose16(rowsLo);
    for (int i = 0; i < 16; ++i) {
        const size_t at = static_cast<size_t>(sb + kBitReversed[i]) * stride + lb;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hi + at), rowsHi[i]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lo + at), rowsLo[i]);
    }
}
#endif
