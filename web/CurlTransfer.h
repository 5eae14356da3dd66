#pragma once

// One HTTP exchange through libcurl, for the web workers: a GET, or a POST with a
// form-encoded body, whose reply body is kept only when the status is 200.
//
// Everything the other side sends is bounded where it arrives, not after it was buffered:
// the body is counted as curl hands it over and the transfer is aborted the moment it passes
// the caller's cap (a longer declared length is refused before any of it is read); the
// headers are capped too. Nothing is decoded that was not asked for: no content coding is
// requested, curl's own decoding is off, and a reply in any transfer or content coding
// other than chunked or identity is refused at its headers (curl 7.88 would otherwise inflate
// "Transfer-Encoding: gzip" by itself, a few kilobytes on the wire into gigabytes). Only
// http and https are spoken, and no redirect is followed: a 3xx is a failed exchange. The
// address is read once with curl's own parser and judged as curl will use it (the name it
// looks up, escapes decoded, see CurlAddress): one that may not be asked
// (WebAddress::mayBeAsked), under ".invalid" however it is spelled, is refused before any
// lookup, and curl is handed that parsed address itself.
//
// A cancel returns at once and ends the exchange at once, whatever it waits for: the
// exchange runs on curl's multi interface, whose wait a cancel wakes, and names are looked
// up on curl's resolver thread (CURLOPT_QUICK_EXIT lets a cancel leave a lookup that
// still runs to that thread instead of waiting for it). libcurl is kept loaded for the rest
// of the process once it was used, so such a lookup thread never returns into unloaded
// code when the host unloads the plug-in.
//
// perform: the worker thread, once per object (it blocks until the exchange is over).
// cancel: any thread. Destruction: the owner, after perform has returned.

#include "web/CurlAddress.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class CurlTransfer
{
public:
    // How long one wait for the network lasts at most before the loop looks again; a
    // cancel wakes it earlier.
    static constexpr int pollIntervalMs = 1000;
    // All header lines of a reply together: far more than a web server sends.
    static constexpr juce::int64 maxHeaderBytes = 64 * 1024;
    // curl's receive buffer: what is held beyond a body's cap at most.
    static constexpr long receiveBufferBytes = 16 * 1024;

    CurlTransfer();
    ~CurlTransfer();

    // Sends a GET to address or, when postFields is given, a POST with it as the
    // form-encoded body, and appends the reply body to body. True when the exchange
    // completed with status 200 and at most maxBodyBytes of body; false when it failed, was
    // cancelled, shouldStop returned true, the status was not 200, or the reply was refused
    // (too long, or encoded); and, with nothing asked at all, when the address may not be
    // asked (not http or https, or a host under ".invalid" as curl reads it).
    bool perform (const juce::String& address, const juce::String* postFields, juce::int64 maxBodyBytes,
                  juce::MemoryOutputStream& body, const std::function<bool()>& shouldStop);

    // Ends the exchange under way (or the next one) as soon as possible; does not wait.
    void cancel();

private:
    // curl's callbacks (defined with curl's own types in the .cpp).
    struct Callbacks;

    bool isStopped() const;
    bool acceptsBody (const char* data, size_t bytes);
    bool acceptsHeader (const char* data, size_t bytes);

    // libcurl's handles (CURL* and CURLM*), kept opaque so the header needs no curl.h.
    void* easy = nullptr;
    void* multi = nullptr;
    // The address curl is handed (CURLOPT_CURLU); it lives as long as the easy handle.
    std::unique_ptr<CurlAddress> target;

    std::atomic<bool> cancelled { false };
    const std::function<bool()>* stopCondition = nullptr;
    juce::MemoryOutputStream* destination = nullptr;
    juce::int64 bodyLimit = 0;
    juce::int64 bodyBytes = 0;
    juce::int64 headerBytes = 0;
    bool refused = false;

    JUCE_DECLARE_NON_COPYABLE (CurlTransfer)
};
