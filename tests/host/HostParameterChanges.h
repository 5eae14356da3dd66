#pragma once

// A DAW's list of parameter changes for one process call (VST3's IParameterChanges), with
// room for a fixed number of parameters and points made up front: the plug-in reads it (or,
// as the output list, writes into it) inside its process call, which must find nothing that
// allocates or locks there. A full list refuses further queues or points, as hosts' lists do.
//
// Threads: the host's audio thread fills and clears it between process calls; the plug-in
// reads and writes it during one. The object lives as long as the caller keeps it and is
// never reference-counted away.

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <array>

class HostParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    static constexpr int maxParameters = 8;
    static constexpr int maxPointsPerParameter = 16;

    HostParameterChanges() = default;

    // Host side: empties the list for the next block.
    void clear() noexcept;
    // Host side: a point for the parameter at this sample offset of the block. False when the
    // list is full.
    bool add (Steinberg::Vst::ParamID id, int sampleOffset, double value) noexcept;

    //==========================================================================
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    class Queue final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        void reset (Steinberg::Vst::ParamID newId) noexcept;

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return numPoints; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        struct Point
        {
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
        };

        Steinberg::Vst::ParamID id = 0;
        Steinberg::int32 numPoints = 0;
        std::array<Point, maxPointsPerParameter> points {};
    };

    Queue* find (Steinberg::Vst::ParamID id) noexcept;

    std::array<Queue, maxParameters> queues {};
    int numQueues = 0;

    JUCE_DECLARE_NON_COPYABLE (HostParameterChanges)
};
