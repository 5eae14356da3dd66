#pragma once

// What this bare VST3 host tells a plug-in about itself: its name (IHostApplication, handed
// to every component and controller it creates) and where the controller reports the
// edits its editor makes (IComponentHandler, counted and otherwise accepted). It creates no
// objects for the plug-in: JUCE's wrapper connects its component and controller directly.
//
// Host main thread, except the edit reports (see below).

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <atomic>

class HostContext : public Steinberg::Vst::IHostApplication,
                    public Steinberg::Vst::IComponentHandler
{
public:
    HostContext() = default;

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    // The host owns this object for as long as any plug-in object lives: references are
    // counted, never used to delete it.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // The controller may report from the plug-in's own thread while no editor is open.
    int getNumEdits() const noexcept { return numEdits.load(); }
    int getNumRestarts() const noexcept { return numRestarts.load(); }

    // The host is inside one of its own calls that hand the plug-in a state (Vst3Instance
    // marks them). A DAW may hold its own locks there: Ardour 7.3 holds one during its preset
    // load that its restartComponent waits for, so a restart requested from inside such a
    // call deadlocks it. This host counts those requests instead.
    void enterStateCall() noexcept { ++stateCallDepth; }
    void leaveStateCall() noexcept { --stateCallDepth; }
    int getNumRestartsInsideStateCalls() const noexcept { return numRestartsInsideStateCalls.load(); }

private:
    std::atomic<int> numEdits { 0 };
    std::atomic<int> numRestarts { 0 };
    std::atomic<int> stateCallDepth { 0 };
    std::atomic<int> numRestartsInsideStateCalls { 0 };
    std::atomic<Steinberg::uint32> refCount { 1 };
};
