#include "tools/barehost/Vst3Module.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <cstring>

#include <dlfcn.h>
#include <sys/utsname.h>

namespace
{
    using ModuleEntryFunction = bool (*) (void*);
    using ModuleExitFunction = bool (*)();
    using GetFactoryFunction = Steinberg::IPluginFactory* (*)();

    // <bundle>/Contents/<machine>-linux/<bundle name without .vst3>.so
    std::string findLibrary (const std::string& bundlePath)
    {
        auto bundle = bundlePath;
        while (bundle.size() > 1 && bundle.back() == '/')
            bundle.pop_back();

        auto name = bundle.substr (bundle.find_last_of ('/') + 1);
        if (const auto dot = name.rfind (".vst3"); dot != std::string::npos)
            name = name.substr (0, dot);

        utsname machine {};
        ::uname (&machine);
        return bundle + "/Contents/" + machine.machine + "-linux/" + name + ".so";
    }
}

Vst3Module::Vst3Module (void* lib, Steinberg::IPluginFactory* f)
    : library (lib), factory (f)
{
}

Vst3Module::~Vst3Module()
{
    factory->release();

    if (auto exit = reinterpret_cast<ModuleExitFunction> (::dlsym (library, "ModuleExit")))
        exit();

    ::dlclose (library);
}

std::unique_ptr<Vst3Module> Vst3Module::load (const std::string& bundlePath, std::string& error)
{
    const auto path = findLibrary (bundlePath);
    void* library = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = ::dlerror();
        error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return nullptr;
    }

    auto entry = reinterpret_cast<ModuleEntryFunction> (::dlsym (library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryFunction> (::dlsym (library, "GetPluginFactory"));

    if (entry == nullptr || getFactory == nullptr)
    {
        error = path + " is not a VST3 module (no ModuleEntry or GetPluginFactory)";
        ::dlclose (library);
        return nullptr;
    }

    if (! entry (library))
    {
        error = path + ": ModuleEntry failed";
        ::dlclose (library);
        return nullptr;
    }

    auto* factory = getFactory();
    if (factory == nullptr)
    {
        error = path + ": no class factory";
        if (auto exit = reinterpret_cast<ModuleExitFunction> (::dlsym (library, "ModuleExit")))
            exit();
        ::dlclose (library);
        return nullptr;
    }

    return std::unique_ptr<Vst3Module> (new Vst3Module (library, factory));
}

bool Vst3Module::findAudioEffectClass (Steinberg::TUID classId) const
{
    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info {};
        if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
            && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (classId, info.cid, sizeof (Steinberg::TUID));
            return true;
        }
    }
    return false;
}
