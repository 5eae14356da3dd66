#include "web/WebAddress.h"

#include "platform/BrowserLauncher.h"

#include <cstring>

namespace
{
    juce::String afterScheme (const juce::String& address)
    {
        for (const auto* scheme : { "http://", "https://" })
            if (address.startsWithIgnoreCase (scheme))
                return address.substring ((int) std::strlen (scheme));

        return {};
    }
}

bool WebAddress::isHttpOrHttps (const juce::String& address)
{
    // The same rule as for the addresses the browser launcher opens.
    return BrowserLauncher::isWebAddress (address);
}

juce::String WebAddress::getHost (const juce::String& address)
{
    const auto rest = afterScheme (address);
    auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                         .upToFirstOccurrenceOf ("?", false, false)
                         .upToFirstOccurrenceOf ("#", false, false);
    authority = authority.fromLastOccurrenceOf ("@", false, false);

    // A bracketed IPv6 literal keeps its colons; otherwise a colon starts the port.
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false).toLowerCase();

    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

bool WebAddress::neverResolves (const juce::String& address)
{
    auto host = getHost (address);
    while (host.endsWithChar ('.'))
        host = host.dropLastCharacters (1);

    return host == "invalid" || host.endsWith (".invalid");
}
