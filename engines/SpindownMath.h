#pragma once

// Numeric building blocks of the engines, written once as templates so that the
// per-sample path (float) and the block-wise paths (GCC vectors of N floats) run exactly
// the same operations in the same order and give identical results. Pure functions; any thread.

#include <cstdint>
#include <cstring>
#include <type_traits>

#define SPINDOWN_INLINE inline __attribute__ ((always_inline))

namespace spindown
{
template <int N> struct LaneTypes;
#define SPINDOWN_LANES(n) \
    template <> struct LaneTypes<n> \
    { \
        typedef float Floats __attribute__ ((vector_size (n * sizeof (float)))); \
        typedef std::int32_t Ints __attribute__ ((vector_size (n * sizeof (float)))); \
    };
SPINDOWN_LANES (4)
SPINDOWN_LANES (8)
SPINDOWN_LANES (16)
SPINDOWN_LANES (32)
#undef SPINDOWN_LANES

template <int N> using FloatLanes = typename LaneTypes<N>::Floats;
template <int N> using IntLanes = typename LaneTypes<N>::Ints;

// The mask type a comparison of V yields: bool for float, an int vector for vectors.
template <typename V> using MaskOf = decltype (V {} < 0.0f);
template <typename V> constexpr bool isVector = ! std::is_same_v<V, float>;

// Width of the lanes used where no particular instruction set is targeted.
constexpr int laneCount = 4;
using Lanes = FloatLanes<laneCount>;
using LaneInts = IntLanes<laneCount>;

// The bisection midpoints last visited on each level, with the curve's x there. A
// midpoint identifies its node of the bisection tree, so a repeated visit can reuse the
// value instead of evaluating the polynomial again. Valid for one curve only.
struct BisectionCache
{
    float curveX[4] {};
    float midpoints[16] {};
    float values[16] {};
    bool valid = false;
};

// Reads a single value or a vector of consecutive values.
template <typename T>
SPINDOWN_INLINE T load (const float* source) noexcept
{
    T value;
    std::memcpy (&value, source, sizeof (T));
    return value;
}

SPINDOWN_INLINE float select (bool condition, float a, float b) noexcept { return condition ? a : b; }

// Bitwise blend: lowers cleanly on every instruction set, whatever the vector width.
template <typename V, std::enable_if_t<isVector<V>, int> = 0>
SPINDOWN_INLINE V select (MaskOf<V> condition, V a, V b) noexcept
{
    MaskOf<V> ia, ib;
    std::memcpy (&ia, &a, sizeof (a));
    std::memcpy (&ib, &b, sizeof (b));
    const MaskOf<V> blended = (condition & ia) | (~condition & ib);
    V result;
    std::memcpy (&result, &blended, sizeof (result));
    return result;
}

template <typename T>
SPINDOWN_INLINE T absolute (T v) noexcept { return select (v < 0.0f, -v, v); }

template <typename T>
SPINDOWN_INLINE T clampTo (T v, float low, float high) noexcept
{
    v = select (v < low, T {} + low, v);
    return select (v > high, T {} + high, v);
}

// Cubic Bezier of four control values at parameter t.
template <typename T>
SPINDOWN_INLINE T bezier (float p0, float p1, float p2, float p3, T t) noexcept
{
    const T u = 1.0f - t;
    const T uu = u * u;
    const T tt = t * t;
    return uu * u * p0 + 3.0f * uu * t * p1 + 3.0f * u * tt * p2 + tt * t * p3;
}

// 2^n for integral n in [-126, 127]: exact.
SPINDOWN_INLINE float exactPowerOfTwo (float n) noexcept
{
    const auto bits = (std::int32_t) (((std::int32_t) n + 127) << 23);
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

template <typename V, std::enable_if_t<isVector<V>, int> = 0>
SPINDOWN_INLINE V exactPowerOfTwo (V n) noexcept
{
    const auto bits = (__builtin_convertvector (n, MaskOf<V>) + 127) << 23;
    V result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

// 2^x for |x| < 120, accurate to about one unit in the last place. A Taylor series of
// degree 7 on the reduced argument in [-0.5, 0.5] keeps the error below 1e-8 before
// scaling; the scaling by 2^n is exact.
template <typename T>
SPINDOWN_INLINE T exp2 (T x) noexcept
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
// sin (x) for x in [0, 2 pi], within 3e-7 of the exact value: folded onto [-pi/2, pi/2]
// and a Taylor polynomial of degree 11 there.
template <typename T>
SPINDOWN_INLINE T sin (T x) noexcept
{
    constexpr float pi = 3.14159265358979f;
    x = select (x > pi, x - 2.0f * pi, x);                  // [-pi, pi]
    x = select (x > 0.5f * pi, pi - x, x);                   // fold the outer quarters
    x = select (x < -0.5f * pi, -pi - x, x);
    const T z = x * x;
    T p = T {} - 2.5052108385441720e-8f;                     // -1/11!
    p = p * z + 2.7557319223985891e-6f;                      //  1/9!
    p = p * z - 1.9841269841269841e-4f;                      // -1/7!
    p = p * z + 8.3333333333333333e-3f;                      //  1/5!
    p = p * z - 1.6666666666666667e-1f;                      // -1/3!
    return x + x * z * p;
}

// tanh (x), within a few units in the last place: an odd polynomial near 0, and
// 1 - 2 / (e^(2|x|) + 1) with the sign restored elsewhere.
template <typename T>
SPINDOWN_INLINE T tanh (T x) noexcept
{
    const T a = absolute (x);
    const T z = x * x;
    T small = T {} - 5.70498872745e-3f;
    small = small * z + 2.06390887954e-2f;
    small = small * z - 5.37397155531e-2f;
    small = small * z + 1.33314422036e-1f;
    small = small * z - 3.33332819422e-1f;
    small = small * z * x + x;

    const T e = exp2 (clampTo (a, 0.0f, 40.0f) * 2.8853900817779268f); // e^(2|x|)
    const T large = 1.0f - 2.0f / (e + 1.0f);
    return select (a < 0.625f, small, select (x < 0.0f, -large, large));
}
} // namespace spindown
