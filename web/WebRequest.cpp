#include "web/WebRequest.h"

#include "resources/StoredTexts.h"
#include "web/WebAddress.h"

WebRequest::~WebRequest()
{
    const juce::ScopedLock sl (lock);

    if (transfer != nullptr)
        transfer->cancel();

    transfer.reset();
}

bool WebRequest::isPostMethod (const juce::String& method)
{
    // juce::String's == compares code points exactly, so "post" is not the POST text.
    return method == StoredTexts::get (StoredTexts::Id::postMethodText);
}

juce::URL WebRequest::withParameters (const juce::URL& url, const Parameters& parameters)
{
    auto address = url;
    for (const auto& [name, value] : parameters)
        address = address.withParameter (name, value);
    return address;
}

juce::String WebRequest::formEncode (const juce::URL& address)
{
    const auto& names = address.getParameterNames();
    const auto& values = address.getParameterValues();
    juce::String encoded;

    for (int i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            encoded << '&';

        encoded << juce::URL::addEscapeChars (names[i], true);

        // A parameter with an empty value is sent as its name alone, as in a query.
        if (values[i].isNotEmpty())
            encoded << '=' << juce::URL::addEscapeChars (values[i], true);
    }

    return encoded;
}

bool WebRequest::mayAsk (const juce::URL& address)
{
    // curl would also read file:, ftp: and other schemes; only the web is ever asked, and
    // never a name that by definition does not resolve (asking would only leak a lookup).
    // The transfer judges the exact text it is given once more (CurlTransfer::perform).
    return WebAddress::mayBeAsked (address.toString (false));
}

bool WebRequest::callingThreadIsAskedToExit()
{
    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->threadShouldExit();
}

bool WebRequest::callingThreadMayContinue()
{
    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->isThreadRunning() && ! thread->threadShouldExit();
}

void WebRequest::cancel()
{
    const juce::ScopedLock sl (lock);

    if (transfer != nullptr)
        transfer->cancel();
}

bool WebRequest::fetch (const juce::URL& address, bool usePost, juce::int64 maxBytes, juce::MemoryOutputStream& body)
{
    CurlTransfer* current = nullptr;

    {
        const juce::ScopedLock sl (lock);

        if (callingThreadIsAskedToExit() || ! mayAsk (address))
            return false;

        transfer = std::make_unique<CurlTransfer>();
        current = transfer.get();
    }

    // The exchange runs outside the lock, so cancel from another thread can end it. No
    // time-out of our own: the owner cancels when it lets the worker go.
    const std::function<bool()> shouldStop = [] { return callingThreadIsAskedToExit(); };

    if (usePost)
    {
        const auto fields = formEncode (address);
        return current->perform (address.toString (false), &fields, maxBytes, body, shouldStop);
    }

    return current->perform (address.toString (true), nullptr, maxBytes, body, shouldStop);
}

juce::String WebRequest::perform (const juce::URL& url, const Parameters& parameters, const juce::String& method)
{
    juce::MemoryOutputStream body ((size_t) initialBodyBytes);

    if (! fetch (withParameters (url, parameters), isPostMethod (method), maxReplyBytes, body))
        return {};

    if (! callingThreadMayContinue())
        return {};

    return juce::String::createStringFromData (body.getData(), (int) body.getDataSize());
}
