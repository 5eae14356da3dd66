#include "web/WebAddress.h"

#include "platform/BrowserLauncher.h"

bool WebAddress::isHttpOrHttps (const juce::String& address)
{
    // The same rule as for the addresses the browser launcher opens.
    return BrowserLauncher::isWebAddress (address);
}

juce::String WebAddress::getHost (const juce::String& address, const CurlAddress& parsed)
{
    if (! isHttpOrHttps (address))
        return {};

    const auto scheme = parsed.getScheme();
    if (scheme != "http" && scheme != "https")
        return {};

    return parsed.getLookupHost().toLowerCase();
}

juce::String WebAddress::getHost (const juce::String& address)
{
    return getHost (address, CurlAddress (address));
}

bool WebAddress::isUnderInvalid (const juce::String& host)
{
    // One scan back over trailing dots ("x.invalid." is the same name), no copy per dot.
    const auto name = host.trimCharactersAtEnd (".");
    return name == "invalid" || name.endsWith (".invalid");
}

bool WebAddress::neverResolves (const juce::String& address)
{
    return isUnderInvalid (getHost (address));
}

bool WebAddress::mayBeAsked (const juce::String& address, const CurlAddress& parsed)
{
    const auto host = getHost (address, parsed);
    return host.isNotEmpty() && ! isUnderInvalid (host);
}

bool WebAddress::mayBeAsked (const juce::String& address)
{
    return mayBeAsked (address, CurlAddress (address));
}
