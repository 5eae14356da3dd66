#pragma once

// Rules for web addresses that come from outside the program (the web service's reply,
// the settings file): only plain http and https addresses are ever fetched or opened, so
// a reply cannot make the plug-in read a local file, run a program or reach another kind
// of service. Pure functions; any thread.

#include <juce_core/juce_core.h>

class WebAddress
{
public:
    // True for "http://host..." or "https://host..." (scheme in any case) with a non-empty
    // host and no spaces or control characters anywhere in the text (the browser
    // launcher's rule, so what is fetched and what is opened are judged alike).
    static bool isHttpOrHttps (const juce::String& address);

    // The host part of an http or https address, lowercased, without user info or port;
    // empty for any other text.
    static juce::String getHost (const juce::String& address);

    // True when the address's host is under the reserved ".invalid" domain, which by
    // definition never resolves: such an address is a placeholder for a service that is
    // not configured, and asking the resolver about it would only leak a lookup.
    static bool neverResolves (const juce::String& address);
};
