#pragma once

// Small helpers shared by the engine tests: engines set up as the plug-in uses them,
// test signals, and block-by-block rendering.

#include "engines/OstrelSpindownBase.h"
#include "engines/SpindownEngineHost.h"

#include <cmath>
#include <memory>
#include <vector>

namespace enginetest
{
struct Curve
{
    float sx, sy, c1x, c1y, c2x, c2y, ex, ey;
};

constexpr Curve defaultCurve { 0.0f, 0.0f, 33.0f, 20.0f, 66.0f, 80.0f, 100.0f, 100.0f };

inline void applyCurve (OstrelSpindownBase& e, const Curve& c)
{
    e.setCurve (c.sx, c.sy, c.c1x, c.c1y, c.c2x, c.c2y, c.ex, c.ey);
}

// An engine of the given flavour as the engine host configures it, prepared and with the
// plug-in's default curve.
inline std::unique_ptr<OstrelSpindownBase> makeEngine (int type, float rate = 44100.0f, int channels = 2,
                                                       int block = 512, const Curve& curve = defaultCurve)
{
    SpindownEngineHost host;
    host.prepare (rate, channels, block);
    host.setCurve (curve.sx, curve.sy, curve.c1x, curve.c1y, curve.c2x, curve.c2y, curve.ex, curve.ey);
    return host.createEngine (type);
}

// Deterministic multi-channel test signal: a sine per channel (different frequencies)
// plus a little noise so that no two samples are alike.
inline std::vector<std::vector<float>> makeSignal (int channels, int length, float rate, float frequency = 997.0f)
{
    std::vector<std::vector<float>> signal ((size_t) channels, std::vector<float> ((size_t) length));
    juce::Random random (1234);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            signal[(size_t) ch][(size_t) i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi
                                                                * frequency * (float) (ch + 1) * (float) i / rate)
                                             + 0.05f * (random.nextFloat() - 0.5f);
    return signal;
}

// Runs `input` through `process` in blocks (sizes cycle through `blockSizes`), calling
// `beforeBlock (startSample)` first when given. Returns the output.
template <typename Process, typename BeforeBlock>
std::vector<std::vector<float>> renderBlocks (const std::vector<std::vector<float>>& input,
                                              const std::vector<int>& blockSizes,
                                              Process&& process, BeforeBlock&& beforeBlock)
{
    const int channels = (int) input.size();
    const int length = (int) input[0].size();
    auto output = input;
    juce::AudioBuffer<float> buffer (channels, 8192);
    size_t blockIndex = 0;

    for (int start = 0; start < length;)
    {
        const int n = std::min (blockSizes[blockIndex++ % blockSizes.size()], length - start);
        buffer.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);

        beforeBlock (start);
        process (buffer);

        for (int ch = 0; ch < channels; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n, output[(size_t) ch].begin() + start);
        start += n;
    }
    return output;
}

template <typename Process>
std::vector<std::vector<float>> renderBlocks (const std::vector<std::vector<float>>& input,
                                              const std::vector<int>& blockSizes, Process&& process)
{
    return renderBlocks (input, blockSizes, process, [] (int) {});
}

inline float maxAbsDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0, size_t to = SIZE_MAX)
{
    float worst = 0.0f;
    for (size_t i = from; i < std::min ({ a.size(), b.size(), to }); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

inline float maxAbsStep (const std::vector<float>& a, size_t from, size_t to)
{
    float worst = 0.0f;
    for (size_t i = from + 1; i < std::min (a.size(), to); ++i)
        worst = std::max (worst, std::abs (a[i] - a[i - 1]));
    return worst;
}

// Frequency of a roughly sinusoidal signal in [from, to), from its rising zero crossings
// (interpolated between samples).
inline double zeroCrossingFrequency (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}
} // namespace enginetest
