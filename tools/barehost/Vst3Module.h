#pragma once

// A VST3 bundle's library, loaded the way a Linux host loads it: the library inside the
// bundle for this machine's architecture, its ModuleEntry, then its class factory. Also
// finds the audio effect class in it. Destruction releases the factory, calls ModuleExit
// and unloads the library: every object made from it must be gone first.
//
// Host main thread only.

#include <pluginterfaces/base/ipluginbase.h>

#include <memory>
#include <string>

class Vst3Module
{
public:
    ~Vst3Module();

    // Null, with a one-line reason in error, when the bundle is missing or not a VST3 module.
    static std::unique_ptr<Vst3Module> load (const std::string& bundlePath, std::string& error);

    Steinberg::IPluginFactory& getFactory() const noexcept { return *factory; }

    // The class id of the first audio effect class the factory lists; false when there is none.
    bool findAudioEffectClass (Steinberg::TUID classId) const;

private:
    Vst3Module (void* library, Steinberg::IPluginFactory* factory);

    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;
};
