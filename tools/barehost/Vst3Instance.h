#pragma once

// One instance of a VST3 plug-in made through the bare VST3 interfaces, as a DAW makes it:
// the component and its edit controller created from the module's factory, both initialised
// with the host context and connected to each other, the controller reporting to the host
// context. It can be activated for processing, its parameters set by their titles as a
// host's automation sets them, its editor view created, and its state saved and applied as
// a DAW saves and applies a preset of its own. Destruction deactivates,
// disconnects, terminates and releases both halves; views made from it must be gone first.
//
// Host main thread only.

#include "tools/barehost/HostContext.h"
#include "tools/barehost/Vst3Module.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <memory>
#include <string>
#include <vector>

class Vst3Instance
{
public:
    ~Vst3Instance();

    // Null, with a one-line reason in error, when the module has no effect or it does not start.
    static std::unique_ptr<Vst3Instance> create (Vst3Module& module, HostContext& context, std::string& error);

    // Sets up 32-bit real-time processing in stereo and switches the component on.
    bool activate (double sampleRate, int maxBlockSize);

    // The parameter's id by its title; false when no parameter has it.
    bool findParameter (const std::string& title, Steinberg::Vst::ParamID& id) const;
    // Sets a normalised value through the controller, as a host's automation does.
    bool setParameter (const std::string& title, double normalisedValue);

    // The editor view (a new reference the caller releases), or null.
    Steinberg::IPlugView* createEditorView();

    // The state as a DAW saves it in a preset of its own (Ardour's .vstpreset): the
    // component's and the controller's; false when the component writes none.
    bool saveState (std::vector<char>& componentState, std::vector<char>& controllerState);
    // Applies such a state as Ardour applies its preset: the component's state to the
    // component, then the same bytes to the controller (setComponentState), then the
    // controller's own; each inside a host state call (HostContext).
    bool loadState (const std::vector<char>& componentState, const std::vector<char>& controllerState);

    Steinberg::Vst::IEditController& getController() const noexcept { return *controller; }

private:
    Vst3Instance() = default;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
    HostContext* host = nullptr;
    bool active = false;

    Vst3Instance (const Vst3Instance&) = delete;
    Vst3Instance& operator= (const Vst3Instance&) = delete;
};
