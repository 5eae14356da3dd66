#include "NameLookups.h"

#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>

namespace
{
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        juce::StringArray names;
        int stalled = 0;
        bool released = false;
    };

    State& state()
    {
        static State s;
        return s;
    }

    using GetAddrInfo = int (*) (const char*, const char*, const addrinfo*, addrinfo**);

    GetAddrInfo realGetAddrInfo()
    {
        static const auto real = reinterpret_cast<GetAddrInfo> (::dlsym (RTLD_NEXT, "getaddrinfo"));
        return real;
    }

    bool isUnder (const juce::String& name, const char* domain)
    {
        auto host = name.toLowerCase();
        while (host.endsWithChar ('.'))
            host = host.dropLastCharacters (1);
        return host == juce::String (domain).substring (1) || host.endsWith (domain);
    }
}

extern "C" int getaddrinfo (const char* __restrict node, const char* __restrict service,
                            const struct addrinfo* __restrict hints, struct addrinfo** __restrict result)
{
    const auto name = juce::String (node != nullptr ? node : "");
    auto& s = state();

    {
        const std::lock_guard<std::mutex> lock (s.mutex);
        s.names.add (name);
    }

    if (name.equalsIgnoreCase (NameLookups::slowHost))
    {
        std::unique_lock<std::mutex> lock (s.mutex);
        ++s.stalled;
        s.changed.notify_all();
        s.changed.wait_for (lock, std::chrono::milliseconds (NameLookups::stallMs), [&] { return s.released; });
        --s.stalled;
        s.changed.notify_all();
        lock.unlock();

        addrinfo numeric {};
        if (hints != nullptr)
            numeric = *hints;
        numeric.ai_flags |= AI_NUMERICHOST;
        return realGetAddrInfo() ("127.0.0.1", service, &numeric, result);
    }

    if (isUnder (name, ".test") || isUnder (name, ".invalid"))
        return EAI_NONAME;

    return realGetAddrInfo() (node, service, hints, result);
}

namespace NameLookups
{
    juce::StringArray namesAsked()
    {
        const std::lock_guard<std::mutex> lock (state().mutex);
        return state().names;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (state().mutex);
        state().names.clear();
        state().released = false;
    }

    int stalledNow()
    {
        const std::lock_guard<std::mutex> lock (state().mutex);
        return state().stalled;
    }

    void releaseStalled()
    {
        const std::lock_guard<std::mutex> lock (state().mutex);
        state().released = true;
        state().changed.notify_all();
    }
}
