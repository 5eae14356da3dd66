#pragma once

// Starts tests/web/loopback_server.py on 127.0.0.1 with a free port for one test and stops
// it afterwards. Routes are written to its folder as JSON; the requests it received are
// read back from there. Tests talk to nothing but this server.

#include <juce_core/juce_core.h>

#include <vector>

class LoopbackServer
{
public:
    struct Route
    {
        int status = 200;
        juce::String body;
        juce::MemoryBlock bytes;  // used instead of body when not empty
        juce::String contentType = "application/octet-stream";
        int repeatCount = 0;      // > 0: body repeated this many times
        int padTo = 0;            // zero bytes appended up to this length
        bool omitLength = false;
        bool hang = false;
    };

    struct Request
    {
        juce::String method, path, query, body, contentType;
    };

    LoopbackServer();
    ~LoopbackServer();

    bool isRunning() const noexcept { return port > 0; }
    int getPort() const noexcept { return port; }

    // "http://127.0.0.1:<port>" followed by path.
    juce::String address (const juce::String& path = {}) const;

    void setRoute (const juce::String& path, const Route& route);
    void setTextRoute (const juce::String& path, const juce::String& body, int status = 200);

    std::vector<Request> getRequests() const;
    std::vector<Request> getRequests (const juce::String& path) const;

    // Waits (pumping the message loop) until at least count requests arrived.
    bool waitForRequests (int count, int timeoutMs = 5000) const;

private:
    void writeRoutes();

    juce::File folder;
    juce::ChildProcess process;
    juce::NamedValueSet routes;
    int port = 0;
};
