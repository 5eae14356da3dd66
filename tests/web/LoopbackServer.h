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

        // Hostile replies for the network tests (see loopback_server.py).
        juce::StringPairArray headers;   // extra response headers, e.g. a redirect's Location
        juce::String bombEncoding;       // "transfer" or "content": a gzip bomb sent so
        juce::int64 bombDecodedBytes = 0;
        int dripIntervalMs = 0;          // > 0: one byte per interval, without end
        bool endless = false;            // zeros without end, as fast as they are read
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

    // The server's other listeners: a stand-in FTP server that records every connection and
    // command as a request with method "FTP", and a port whose connects never complete.
    int getFtpPort() const;
    int getStalledPort() const;

    std::vector<Request> getRequests() const;
    std::vector<Request> getRequests (const juce::String& path) const;

    // Waits (pumping the message loop) until at least count requests arrived.
    bool waitForRequests (int count, int timeoutMs = 5000) const;

private:
    void writeRoutes();
    int getListenerPort (const char* name) const;

    juce::File folder;
    juce::ChildProcess process;
    juce::NamedValueSet routes;
    int port = 0;
};
