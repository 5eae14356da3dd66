#include "web/CurlAddress.h"

#include <curl/curl.h>

namespace
{
    CURLU* handle (void* url) { return static_cast<CURLU*> (url); }

    // One part of a parsed address as text; empty when curl has none to give.
    juce::String getPart (void* url, CURLUPart part, unsigned int flags)
    {
        if (url == nullptr)
            return {};

        char* text = nullptr;
        const auto result = curl_url_get (handle (url), part, &text, flags);

        // curl may hand over a text even when it reports a failure (an international name it
        // could not convert comes back unconverted): it is freed either way, and not used.
        const auto value = result == CURLUE_OK && text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
        curl_free (text);
        return value;
    }
}

CurlAddress::CurlAddress (const juce::String& address)
    : url (curl_url())
{
    // The flags curl itself parses CURLOPT_URL with, so a text reads here as it would there.
    parsed = url != nullptr
          && curl_url_set (handle (url), CURLUPART_URL, address.toRawUTF8(),
                           CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

CurlAddress::~CurlAddress()
{
    if (url != nullptr)
        curl_url_cleanup (handle (url));
}

juce::String CurlAddress::getScheme() const
{
    return parsed ? getPart (url, CURLUPART_SCHEME, 0).toLowerCase() : juce::String();
}

juce::String CurlAddress::getLookupHost() const
{
    // CURLU_PUNYCODE converts the way a transfer does before it looks a name up, and fails
    // where the transfer would fail (an unconvertible name, a locale that cannot read it).
    return parsed ? getPart (url, CURLUPART_HOST, CURLU_URLDECODE | CURLU_PUNYCODE) : juce::String();
}

bool CurlAddress::pinLookupHost()
{
    const auto lookupHost = getLookupHost();
    if (lookupHost.isEmpty())
        return false;

    if (lookupHost == getPart (url, CURLUPART_HOST, 0))
        return true;

    return curl_url_set (handle (url), CURLUPART_HOST, lookupHost.toRawUTF8(), 0) == CURLUE_OK
        && getPart (url, CURLUPART_HOST, 0) == lookupHost;
}
