#include "tools/barehost/Vst3Instance.h"
#include "tools/barehost/StateStream.h"

using namespace Steinberg;

namespace
{
    template <typename Interface>
    Interface* query (FUnknown* object, const TUID iid)
    {
        void* result = nullptr;
        if (object == nullptr || object->queryInterface (iid, &result) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    template <typename Interface>
    void releaseAndClear (Interface*& object)
    {
        if (object != nullptr)
            object->release();
        object = nullptr;
    }

    bool titleMatches (const Vst::String128 title, const std::string& wanted)
    {
        size_t i = 0;
        for (; i < wanted.size() && i < 127; ++i)
            if (title[i] != (Vst::TChar) (unsigned char) wanted[i])
                return false;
        return title[i] == 0;
    }
}

Vst3Instance::~Vst3Instance()
{
    if (active)
        component->setActive (false);

    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    releaseAndClear (componentConnection);
    releaseAndClear (controllerConnection);
    releaseAndClear (processor);

    if (controller != nullptr)
    {
        controller->setComponentHandler (nullptr);
        controller->terminate();
    }
    releaseAndClear (controller);

    if (component != nullptr)
        component->terminate();
    releaseAndClear (component);
}

std::unique_ptr<Vst3Instance> Vst3Instance::create (Vst3Module& module, HostContext& context, std::string& error)
{
    auto& factory = module.getFactory();
    auto* host = static_cast<Vst::IHostApplication*> (&context);

    TUID effectId {};
    if (! module.findAudioEffectClass (effectId))
    {
        error = "the module has no audio effect class";
        return nullptr;
    }

    std::unique_ptr<Vst3Instance> instance (new Vst3Instance());
    void* object = nullptr;

    if (factory.createInstance (effectId, Vst::IComponent_iid, &object) != kResultOk || object == nullptr)
    {
        error = "the factory made no component";
        return nullptr;
    }
    instance->component = static_cast<Vst::IComponent*> (object);

    if (instance->component->initialize (host) != kResultOk)
    {
        error = "the component did not initialise";
        instance->component->release();
        instance->component = nullptr;
        return nullptr;
    }

    TUID controllerId {};
    object = nullptr;
    if (instance->component->getControllerClassId (controllerId) != kResultOk
        || factory.createInstance (controllerId, Vst::IEditController_iid, &object) != kResultOk || object == nullptr)
    {
        error = "the factory made no edit controller";
        return nullptr;
    }
    instance->controller = static_cast<Vst::IEditController*> (object);

    if (instance->controller->initialize (host) != kResultOk)
    {
        error = "the edit controller did not initialise";
        return nullptr;
    }

    instance->componentConnection = query<Vst::IConnectionPoint> (instance->component, Vst::IConnectionPoint_iid);
    instance->controllerConnection = query<Vst::IConnectionPoint> (instance->controller, Vst::IConnectionPoint_iid);
    if (instance->componentConnection != nullptr && instance->controllerConnection != nullptr)
    {
        instance->componentConnection->connect (instance->controllerConnection);
        instance->controllerConnection->connect (instance->componentConnection);
    }

    instance->controller->setComponentHandler (&context);
    instance->host = &context;
    instance->processor = query<Vst::IAudioProcessor> (instance->component, Vst::IAudioProcessor_iid);

    if (instance->processor == nullptr)
    {
        error = "the component is no audio processor";
        return nullptr;
    }

    return instance;
}

bool Vst3Instance::activate (double sampleRate, int maxBlockSize)
{
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    processor->setBusArrangements (&stereo, 1, &stereo, 1);

    Vst::ProcessSetup setup {};
    setup.processMode = Vst::kRealtime;
    setup.symbolicSampleSize = Vst::kSample32;
    setup.maxSamplesPerBlock = maxBlockSize;
    setup.sampleRate = sampleRate;

    if (processor->setupProcessing (setup) != kResultOk)
        return false;

    active = component->setActive (true) == kResultOk;
    return active;
}

bool Vst3Instance::findParameter (const std::string& title, Vst::ParamID& id) const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && titleMatches (info.title, title))
        {
            id = info.id;
            return true;
        }
    }
    return false;
}

bool Vst3Instance::setParameter (const std::string& title, double normalisedValue)
{
    Vst::ParamID id = 0;
    return findParameter (title, id) && controller->setParamNormalized (id, normalisedValue) == kResultOk;
}

IPlugView* Vst3Instance::createEditorView()
{
    return controller->createView (Vst::ViewType::kEditor);
}

bool Vst3Instance::saveState (std::vector<char>& componentState, std::vector<char>& controllerState)
{
    StateStream componentStream, controllerStream;
    if (component->getState (&componentStream) != kResultOk)
        return false;
    controller->getState (&controllerStream);
    componentState = componentStream.getData();
    controllerState = controllerStream.getData();
    return true;
}

bool Vst3Instance::loadState (const std::vector<char>& componentState, const std::vector<char>& controllerState)
{
    host->enterStateCall();
    StateStream componentStream (componentState);
    const auto componentResult = component->setState (&componentStream);
    componentStream.rewind();
    const auto syncResult = controller->setComponentState (&componentStream);
    StateStream controllerStream (controllerState);
    const auto controllerResult = controllerState.empty() ? kResultOk : controller->setState (&controllerStream);
    host->leaveStateCall();

    // As Ardour judges them: a part the plug-in does not implement is no failure.
    const auto accepted = [] (tresult r) { return r == kResultOk || r == kNotImplemented; };
    return accepted (componentResult) && accepted (syncResult) && accepted (controllerResult);
}
