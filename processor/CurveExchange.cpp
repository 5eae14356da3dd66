#include "processor/CurveExchange.h"

CurveExchange::CurveExchange() noexcept
{
    slots.fill (defaultValues);
}

void CurveExchange::publish (const Values& values) noexcept
{
    int w = writeIndex.load();

    // Only the very first publication can find its slot taken (every slot starts out
    // holding the default curve, slot 0 marked newest).
    while (w == readerIndex.load() || w == latestIndex.load())
        w = (w + 1) % numSlots;

    slots[(size_t) w] = values;
    latestIndex.exchange (w);

    // With five slots there is always one that is neither the newest nor announced.
    do
        w = (w + 1) % numSlots;
    while (w == readerIndex.load() || w == latestIndex.load());

    writeIndex.exchange (w);
}

void CurveExchange::publish (const Model::Curve& curve) noexcept
{
    publish (toValues (curve));
}

CurveExchange::Values CurveExchange::toValues (const Model::Curve& curve) noexcept
{
    return { curve.startPointX, curve.startPointY, curve.control1X, curve.control1Y,
             curve.control2X, curve.control2Y, curve.endPointX, curve.endPointY };
}

void CurveExchange::assign (Model::Curve& curve, const Values& values) noexcept
{
    curve.startPointX = values[0];
    curve.startPointY = values[1];
    curve.control1X = values[2];
    curve.control1Y = values[3];
    curve.control2X = values[4];
    curve.control2Y = values[5];
    curve.endPointX = values[6];
    curve.endPointY = values[7];
}
