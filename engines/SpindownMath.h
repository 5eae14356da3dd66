#pragma once

// Numeric building blocks of the engines, written once as templates so that the
// per-sample path (float) and the block-wise path (eight floats in a GCC vector)
// run exactly the same operations in the same order and give identical results.
// Pure functions; any thread.

#include <cstdint>
#include <cstring>

namespace spindown
{
using Lanes = float __attribute__ ((vector_size (32)));
using LaneInts = std::int32_t __attribute__ ((vector_size (32)));
constexpr int laneCount = 8;

inline float select (bool condition, float a, float b) noexcept { return condition ? a : b; }
inline Lanes select (LaneInts condition, Lanes a, Lanes b) noexcept { return condition ? a : b; }

template <typename T>
inline T absolute (T v) noexcept { return select (v < 0.0f, -v, v); }

template <typename T>
inline T clampTo (T v, float low, float high) noexcept
{
    v = select (v < low, T {} + low, v);
    return select (v > high, T {} + high, v);
}

// Cubic Bezier of four control values at parameter t.
template <typename T>
inline T bezier (float p0, float p1, float p2, float p3, T t) noexcept
{
    const T u = 1.0f - t;
    const T uu = u * u;
    const T tt = t * t;
    return uu * u * p0 + 3.0f * uu * t * p1 + 3.0f * u * tt * p2 + tt * t * p3;
}

// 2^x for |x| < 120, accurate to about one unit in the last place. A Taylor series of
// degree 7 on the reduced argument in [-0.5, 0.5] keeps the error below 1e-8 before
// scaling; the scaling by 2^n is exact.
inline float exactPowerOfTwo (float n) noexcept
{
    const auto bits = (std::int32_t) (((std::int32_t) n + 127) << 23);
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

inline Lanes exactPowerOfTwo (Lanes n) noexcept
{
    const auto bits = (__builtin_convertvector (n, LaneInts) + 127) << 23;
    Lanes result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

template <typename T>
inline T exp2 (T x) noexcept
{
    x = clampTo (x, -120.0f, 120.0f);
    // Adding and removing 1.5 * 2^23 rounds to the nearest integer in float arithmetic.
    const T n = (x + 12582912.0f) - 12582912.0f;
    const T f = x - n;
    T p = T {} + 1.5252733804059841e-5f;     // ln2^7 / 7!
    p = p * f + 1.5403530393381609e-4f;      // ln2^6 / 6!
    p = p * f + 1.3333558146428443e-3f;      // ln2^5 / 5!
    p = p * f + 9.6181291076284772e-3f;      // ln2^4 / 4!
    p = p * f + 5.5504108664821580e-2f;      // ln2^3 / 3!
    p = p * f + 2.4022650695910071e-1f;      // ln2^2 / 2!
    p = p * f + 6.9314718055994531e-1f;      // ln2
    p = p * f + 1.0f;
    return p * exactPowerOfTwo (n);
}
} // namespace spindown
