#include "tools/barehost/XRequestCounter.h"

#include <chrono>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>   // the connection's resource id base, which recorded requests carry
#include <X11/extensions/record.h>
#undef min
#undef max

namespace
{
    constexpr int fenceTimeoutMs = 5000;
    // The counter's own round trip; recorded too, so its arrival marks the end of what the
    // server had received before it.
    constexpr int fenceOpcode = X_QueryPointer;

    std::string opcodeName (_XDisplay* display, int opcode)
    {
        char name[64] = {};
        XGetErrorDatabaseText (display, "XRequest", std::to_string (opcode).c_str(), "", name, sizeof (name));
        return name[0] != 0 ? name : "request " + std::to_string (opcode);
    }
}

XRequestCounter::XRequestCounter()
{
    control = XOpenDisplay (nullptr);
    data = XOpenDisplay (nullptr);
    if (control == nullptr || data == nullptr)
        return;

    int major = 0, minor = 0;
    if (! XRecordQueryVersion (control, &major, &minor))
        return;

    XRecordRange* range = XRecordAllocRange();
    if (range == nullptr)
        return;
    range->core_requests.first = 1;
    range->core_requests.last = 127;

    XRecordClientSpec clients = XRecordAllClients;
    context = XRecordCreateContext (control, 0, &clients, 1, &range, 1);
    XFree (range);
    if (context == 0)
        return;

    ownIdBase = control->resource_base;
    XSync (control, False);

    if (! XRecordEnableContextAsync (data, context, reinterpret_cast<XRecordInterceptProc> (&XRequestCounter::record),
                                     reinterpret_cast<XPointer> (this)))
    {
        XRecordFreeContext (control, context);
        context = 0;
        return;
    }

    // Only what happens from now on counts.
    count();
    byOpcode.clear();
}

XRequestCounter::~XRequestCounter()
{
    if (context != 0)
    {
        XRecordDisableContext (control, context);
        XRecordFreeContext (control, context);
        XSync (control, False);
    }
    if (data != nullptr)
        XCloseDisplay (data);
    if (control != nullptr)
        XCloseDisplay (control);
}

void XRequestCounter::record (char* self, void* interceptData)
{
    auto& counter = *reinterpret_cast<XRequestCounter*> (self);
    auto* intercepted = static_cast<XRecordInterceptData*> (interceptData);

    if (intercepted->category == XRecordFromClient && intercepted->data_len > 0)
    {
        const int opcode = intercepted->data[0];
        if (intercepted->id_base == counter.ownIdBase)
        {
            if (opcode == fenceOpcode)
                counter.fenceSeen = true;
        }
        else
        {
            ++counter.byOpcode[opcode];
        }
    }

    XRecordFreeData (intercepted);
}

int XRequestCounter::count (std::string* breakdown)
{
    if (context == 0)
        return -1;

    fenceSeen = false;
    ::Window root, child;
    int rootX, rootY, x, y;
    unsigned int mask;
    XQueryPointer (control, DefaultRootWindow (control), &root, &child, &rootX, &rootY, &x, &y, &mask);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (fenceTimeoutMs);
    while (! fenceSeen && std::chrono::steady_clock::now() < deadline)
    {
        XRecordProcessReplies (data);
        if (! fenceSeen)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    int total = 0;
    std::string names;
    for (const auto& [opcode, n] : byOpcode)
    {
        total += n;
        names += (names.empty() ? "" : ", ") + opcodeName (control, opcode) + " x" + std::to_string (n);
    }
    if (breakdown != nullptr)
        *breakdown = names.empty() ? "none" : names;
    return total;
}
