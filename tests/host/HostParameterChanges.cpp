#include "tests/host/HostParameterChanges.h"

using namespace Steinberg;

namespace
{
    template <typename Interface>
    tresult queryOne (Interface* self, const TUID iid, void** obj)
    {
        if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = self;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }
}

//==============================================================================
void HostParameterChanges::Queue::reset (Vst::ParamID newId) noexcept
{
    id = newId;
    numPoints = 0;
}

tresult PLUGIN_API HostParameterChanges::Queue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= numPoints)
        return kResultFalse;

    sampleOffset = points[(size_t) index].offset;
    value = points[(size_t) index].value;
    return kResultTrue;
}

tresult PLUGIN_API HostParameterChanges::Queue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    if (numPoints >= maxPointsPerParameter)
        return kResultFalse;

    // Points stay in order of their offsets; a second point at the same offset replaces the first.
    if (numPoints > 0 && points[(size_t) numPoints - 1].offset == sampleOffset)
    {
        points[(size_t) numPoints - 1].value = value;
        index = numPoints - 1;
        return kResultTrue;
    }

    points[(size_t) numPoints] = { sampleOffset, value };
    index = numPoints++;
    return kResultTrue;
}

tresult PLUGIN_API HostParameterChanges::Queue::queryInterface (const TUID iid, void** obj)
{
    return queryOne<Vst::IParamValueQueue> (this, iid, obj);
}

//==============================================================================
void HostParameterChanges::clear() noexcept
{
    numQueues = 0;
}

HostParameterChanges::Queue* HostParameterChanges::find (Vst::ParamID id) noexcept
{
    for (int i = 0; i < numQueues; ++i)
        if (queues[(size_t) i].getParameterId() == id)
            return &queues[(size_t) i];

    return nullptr;
}

bool HostParameterChanges::add (Vst::ParamID id, int sampleOffset, double value) noexcept
{
    int32 index = 0;
    auto* queue = addParameterData (id, index);
    return queue != nullptr && queue->addPoint (sampleOffset, value, index) == kResultTrue;
}

int32 PLUGIN_API HostParameterChanges::getParameterCount()
{
    return numQueues;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < numQueues ? &queues[(size_t) index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // One queue per parameter and block, as the interface asks.
    if (auto* existing = find (id))
    {
        index = (int32) (existing - queues.data());
        return existing;
    }

    if (numQueues >= maxParameters)
        return nullptr;

    auto& queue = queues[(size_t) numQueues];
    queue.reset (id);
    index = numQueues++;
    return &queue;
}

tresult PLUGIN_API HostParameterChanges::queryInterface (const TUID iid, void** obj)
{
    return queryOne<Vst::IParameterChanges> (this, iid, obj);
}
