#pragma once

// A web address as libcurl reads it, parsed once with curl's own URL parser, so that what
// the plug-in judges about an address (its scheme, the name the resolver will be asked for)
// is what curl then uses. The text of an address is not enough: curl decodes percent-escapes
// in a host name ("inv%61lid" is looked up as "invalid") and turns an international name
// into the ASCII name it looks up, through the process's locale (under a UTF-8 locale
// fullwidth letters, the ideographic full stop and invisible characters fold into plain
// ASCII). A transfer is handed the parsed address itself (CURLOPT_CURLU), with its host
// pinned to that ASCII name, so nothing is converted again between the judging and the
// lookup.
//
// Any thread; one object is used by one thread at a time.

#include <juce_core/juce_core.h>

class CurlAddress
{
public:
    explicit CurlAddress (const juce::String& address);
    ~CurlAddress();

    // The scheme, lowercase; empty when curl cannot read the address.
    juce::String getScheme() const;

    // The name (or address literal) the resolver will be asked for: percent-escapes decoded,
    // an international name in its ASCII form, case and a trailing dot as written. Empty when
    // curl cannot read the address or cannot convert its host name (curl then asks nothing).
    juce::String getLookupHost() const;

    // Makes getLookupHost the address's host, so curl has nothing left to convert; false
    // when there is no such host.
    bool pinLookupHost();

    // The parsed address (a CURLU*) for CURLOPT_CURLU, owned by this object; null when curl
    // could not read the text.
    void* getHandle() const noexcept { return parsed ? url : nullptr; }

private:
    void* url = nullptr;
    bool parsed = false;

    JUCE_DECLARE_NON_COPYABLE (CurlAddress)
};
