#include "tools/barehost/HostContext.h"

using namespace Steinberg;

tresult PLUGIN_API HostContext::getName (Vst::String128 name)
{
    const char* text = "Ostrel bare host";
    int i = 0;
    for (; text[i] != 0 && i < 127; ++i)
        name[i] = (Vst::TChar) text[i];
    name[i] = 0;
    return kResultOk;
}

tresult PLUGIN_API HostContext::createInstance (TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API HostContext::beginEdit (Vst::ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API HostContext::performEdit (Vst::ParamID, Vst::ParamValue)
{
    ++numEdits;
    return kResultOk;
}

tresult PLUGIN_API HostContext::endEdit (Vst::ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API HostContext::restartComponent (int32)
{
    ++numRestarts;
    if (stateCallDepth.load() > 0)
        ++numRestartsInsideStateCalls;
    return kResultOk;
}

tresult PLUGIN_API HostContext::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, Vst::IHostApplication_iid) || FUnknownPrivate::iidEqual (iid, FUnknown_iid))
    {
        addRef();
        *obj = static_cast<Vst::IHostApplication*> (this);
        return kResultTrue;
    }

    if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler_iid))
    {
        addRef();
        *obj = static_cast<Vst::IComponentHandler*> (this);
        return kResultTrue;
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API HostContext::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API HostContext::release()
{
    auto count = refCount.load();
    while (count > 1 && ! refCount.compare_exchange_weak (count, count - 1)) {}
    return count > 1 ? count - 1 : count;
}
