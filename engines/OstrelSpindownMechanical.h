#pragma once

// The Mechanical flavour: the pitch ramps linearly in semitones from the block's first
// to its one-past-last curve value, so the speed glides within each block like a
// machine's motor; Catmull-Rom interpolation. Audio thread only.

#include "engines/OstrelSpindownClassic.h"

class OstrelSpindownMechanical final : public OstrelSpindownBase
{
public:
    const char* getName() const override { return "Mechanical"; }
    const char* getDescription() const override { return "Smoother block-ramped varispeed with machine-like motion."; }
    const char* getColourName() const override { return "Teal"; }
    const char* getColourHex() const override { return "#3DA7A3"; }

    void beginBlock (int numSamples) override;
    float speedAt (int sampleIndex, int numSamples) override;
    float readSample (int channel, int index, float fraction) override;

    float blockStartSemitones = 0.0f;
    float blockEndSemitones = 0.0f;

protected:
    void renderReadHead (int channels, int numSamples) override;
};
