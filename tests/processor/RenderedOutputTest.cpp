// The processor's output, sample for sample, over a session of runs: every flavour, both
// modes, steady and ragged block sizes. Each case renders a few seconds through
// processBlock (pass-through, run starts after recorded audio, a run to its end, a release,
// a restart inside the release, a transport stop and start, a mode flip and an engine switch
// mid-run) and hashes every output sample's bits. The hashes were recorded from the engines
// before their working memory was rearranged for the block that starts a run: a change to
// where or when the engines touch memory must not change a single bit of what they play.
// Every instruction-set path this processor offers is held to the same recording.

#include "processor/ProcessorTestSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
struct OutputCase
{
    const char* name;
    int flavour;
    int mode;                 // "Spin Down Mode": 1 spindown, 2 spinup
    std::vector<int> blocks;  // block sizes, repeated
    // FNV-1a of the output's bits; the block-wise paths of every instruction set give the
    // same bits.
    std::uint64_t recorded;
};

// 64-bit FNV-1a over every sample's bit pattern, channel by channel within each block.
class OutputHash
{
public:
    void add (const juce::AudioBuffer<float>& block)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                std::uint32_t bits;
                const float sample = block.getSample (ch, i);
                std::memcpy (&bits, &sample, sizeof (bits));
                for (int b = 0; b < 4; ++b)
                {
                    value ^= (bits >> (8 * b)) & 0xffu;
                    value *= 0x100000001b3ull;
                }
            }
    }

    std::uint64_t value = 0xcbf29ce484222325ull;
};

class RenderedOutput : public ProcessorFixture,
                       public ::testing::WithParamInterface<OutputCase>
{
protected:
    OutputHash hash;
    size_t nextBlock = 0;

    void play (double seconds)
    {
        const auto& blocks = GetParam().blocks;
        juce::AudioBuffer<float> out;
        for (int left = (int) (seconds * rate); left > 0;)
        {
            const int n = juce::jmin (left, blocks[nextBlock++ % blocks.size()]);
            render (out, n);
            hash.add (out);
            left -= n;
        }
    }

    void setMode (int mode) { processor->spinDownModeParameter->setValueNotifyingHost (mode == 2 ? 1.0f : 0.0f); }

    std::uint64_t renderSession()
    {
        playHead.playing = true;
        prepare (48000.0, 512);
        engineHost().requestEngine (GetParam().flavour);

        // A run of 1.5 s, so that runs also reach their end.
        auto curve = PluginProcessor::makeDefaultCurve();
        curve.control1X = 5.0f;
        curve.control2X = 10.0f;
        curve.endPointX = 15.0f;
        processor->curveExchange.publish (curve);
        setMode (GetParam().mode);

        play (0.5);                      // recorded audio for the first run to read back
        setSpinDown (true);  play (2.0); // a run to its end, then held
        setSpinDown (false); play (0.1); // released
        setSpinDown (true);  play (0.3);
        setSpinDown (false); play (0.02);
        setSpinDown (true);  play (0.4); // started again inside the release crossfade
        playHead.playing = false; play (0.05);
        playHead.playing = true;  play (0.3);
        setMode (3 - GetParam().mode); play (0.3);
        engineHost().requestEngine ((GetParam().flavour + 1) % 4); play (0.2);
        setSpinDown (false); play (0.2);
        return hash.value;
    }
};

TEST_P (RenderedOutput, IsBitForBitTheRecordedOutput)
{
    const int level = OstrelSpindownBase::activeInstructionSet();

    for (int instructionSet = OstrelSpindownBase::instructionSetBaseline; instructionSet <= level; ++instructionSet)
    {
        SCOPED_TRACE (instructionSet);
        OstrelSpindownBase::limitInstructionSet (instructionSet);
        processor = std::make_unique<PluginProcessor>();
        hash = {};
        nextBlock = 0;
        position = 0;
        const auto rendered = renderSession();
        EXPECT_EQ (rendered, GetParam().recorded) << "rendered 0x" << std::hex << rendered;
        processor->setPlayHead (nullptr);
    }

    OstrelSpindownBase::limitInstructionSet (OstrelSpindownBase::instructionSetAvx512);
}

void PrintTo (const OutputCase& c, std::ostream* os) { *os << c.name; }

const std::vector<int> steady64 { 64 }, steady512 { 512 }, ragged { 64, 480, 17, 512, 200 };

INSTANTIATE_TEST_SUITE_P (EveryFlavourAndMode, RenderedOutput, ::testing::Values (
    OutputCase { "ClassicSpindown64", 0, 1, steady64, 0xc6c98815b7579253ull },
    OutputCase { "ClassicSpindown512", 0, 1, steady512, 0x81ba949193f61008ull },
    OutputCase { "ClassicSpindownRagged", 0, 1, ragged, 0x64b7c612815641daull },
    OutputCase { "ClassicSpinup64", 0, 2, steady64, 0x63c8aa6aae1466eaull },
    OutputCase { "ClassicSpinup512", 0, 2, steady512, 0x25005b17d08d8787ull },
    OutputCase { "ClassicSpinupRagged", 0, 2, ragged, 0xfc15e26f7712d9e1ull },
    OutputCase { "MechanicalSpindown64", 1, 1, steady64, 0x8607a9deb594ecb0ull },
    OutputCase { "MechanicalSpindown512", 1, 1, steady512, 0xd352509910315781ull },
    OutputCase { "MechanicalSpindownRagged", 1, 1, ragged, 0x0d213f5dc9dca76aull },
    OutputCase { "MechanicalSpinup64", 1, 2, steady64, 0xf371ec4691a7f945ull },
    OutputCase { "MechanicalSpinup512", 1, 2, steady512, 0x3a882dc4b14038cdull },
    OutputCase { "MechanicalSpinupRagged", 1, 2, ragged, 0x0022cecca9b4226aull },
    OutputCase { "StudioSpindown64", 2, 1, steady64, 0x0883b5f30d1e6704ull },
    OutputCase { "StudioSpindown512", 2, 1, steady512, 0x8d247cc13edc9f3dull },
    OutputCase { "StudioSpindownRagged", 2, 1, ragged, 0x455ab04ff789e8a6ull },
    OutputCase { "StudioSpinup64", 2, 2, steady64, 0xb8652cd499e37ecfull },
    OutputCase { "StudioSpinup512", 2, 2, steady512, 0x82e5e9571d32990full },
    OutputCase { "StudioSpinupRagged", 2, 2, ragged, 0x47abe63cff2f7d37ull },
    OutputCase { "DirtySpindown64", 3, 1, steady64, 0xeaf34a5bf379b662ull },
    OutputCase { "DirtySpindown512", 3, 1, steady512, 0x1c65b7e50a738ccfull },
    OutputCase { "DirtySpindownRagged", 3, 1, ragged, 0x51c8e5958b8c012full },
    OutputCase { "DirtySpinup64", 3, 2, steady64, 0x2f34e8c6796ddbbdull },
    OutputCase { "DirtySpinup512", 3, 2, steady512, 0xa4dcd2654aef017bull },
    OutputCase { "DirtySpinupRagged", 3, 2, ragged, 0x28c83fe4fd4940d9ull }
), [] (const auto& info) { return std::string (info.param.name); });
} // namespace
