#pragma once

// Rules for web addresses that come from outside the program (the web service's reply,
// the settings file): only plain http and https addresses are ever fetched or opened, so
// a reply cannot make the plug-in read a local file, run a program or reach another kind
// of service; and a name under ".invalid" is never looked up, however it is spelled.
// Pure functions; any thread.

#include "web/CurlAddress.h"

#include <juce_core/juce_core.h>

class WebAddress
{
public:
    // True for "http://host..." or "https://host..." (scheme in any case) with a non-empty
    // host and no spaces, controls or invisible formatting characters anywhere in the text
    // (the browser launcher's rule, so what is fetched and what is opened are judged alike).
    static bool isHttpOrHttps (const juce::String& address);

    // The name the resolver would be asked for when the address is fetched, as curl reads it
    // (percent-escapes decoded, an international name in its ASCII form), lowercased, without
    // user info or port; empty when the address is not http or https (isHttpOrHttps) or curl
    // cannot read it or convert its host.
    static juce::String getHost (const juce::String& address);

    // True when the address's host is under the reserved ".invalid" domain, which by
    // definition never resolves: such an address is a placeholder for a service that is
    // not configured, and asking the resolver about it would only leak a lookup.
    static bool neverResolves (const juce::String& address);

    // True for an address the plug-in may ask: http or https, a host curl can look up, and
    // not under ".invalid". The second form judges curl's reading of that same text.
    static bool mayBeAsked (const juce::String& address);
    static bool mayBeAsked (const juce::String& address, const CurlAddress& parsed);

private:
    static juce::String getHost (const juce::String& address, const CurlAddress& parsed);
    static bool isUnderInvalid (const juce::String& host);
};
