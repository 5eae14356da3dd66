#pragma once

// Reads interpolated samples from one channel of a history ring sixteen at a time with
// AVX-512: the read head moves at most one sample per output sample, so the taps of 16
// consecutive outputs lie in a window of 32 ring values that two loads fetch, and
// permutes pick each output's taps out of it. The kernel combines the taps with the same
// operations as for a single sample, so every lane equals the one-sample result.
// Audio thread; the caller checks vectorReadAvailable() and the window bounds.

#include "engines/SpindownMath.h"

#include <immintrin.h>

namespace spindown
{
constexpr int vectorReadWidth = 16;

bool vectorReadAvailable() noexcept;

// Returns how many leading samples it rendered (a multiple of 16); the caller renders the rest.
template <typename Kernel>
__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx512bw"), flatten))
int readRingVectorised (const float* ring, const int* index, int count, const Kernel& kernel, float* out) noexcept
{
    using V = __m512;
    int i = 0;
    for (; i + vectorReadWidth <= count; i += vectorReadWidth)
    {
        const float* window = ring + index[i] - Kernel::tapsBefore;
        const V low = _mm512_loadu_ps (window);
        const V high = _mm512_loadu_ps (window + vectorReadWidth);
        const __m512i offsets = _mm512_sub_epi32 (_mm512_loadu_si512 (index + i), _mm512_set1_epi32 (index[i]));

        V taps[Kernel::taps];
        for (int t = 0; t < Kernel::taps; ++t)
            taps[t] = _mm512_permutex2var_ps (low, _mm512_add_epi32 (offsets, _mm512_set1_epi32 (t)), high);

        const V result = kernel.template combine<V> (taps, i);
        _mm512_storeu_ps (out + i, result);
    }
    return i;
}
} // namespace spindown
