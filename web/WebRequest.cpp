#include "web/WebRequest.h"

#include "resources/StoredTexts.h"
#include "web/WebAddress.h"

WebRequest::~WebRequest()
{
    const juce::ScopedLock sl (lock);

    if (stream != nullptr)
        stream->cancel();

    stream.reset();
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

juce::WebInputStream* WebRequest::openStream (const juce::URL& address, bool usePost)
{
    const juce::ScopedLock sl (lock);

    if (callingThreadIsAskedToExit())
        return nullptr;

    // curl would also read file:, ftp: and other schemes; only the web is ever asked.
    if (! WebAddress::isHttpOrHttps (address.toString (false)))
        return nullptr;

    stream = std::make_unique<juce::WebInputStream> (address, usePost);
    return stream.get();
}

void WebRequest::cancelStream()
{
    const juce::ScopedLock sl (lock);

    if (stream != nullptr)
        stream->cancel();
}

bool WebRequest::readBody (juce::WebInputStream& source, juce::int64 maxBytes, juce::MemoryOutputStream& destination)
{
    // A declared length over the cap is refused before anything is read.
    if (source.getTotalLength() > maxBytes)
        return false;

    juce::HeapBlock<char> buffer ((size_t) chunkBytes);
    juce::int64 total = 0;

    while (! source.isExhausted())
    {
        if (source.isError() || ! callingThreadMayContinue())
            break;

        const auto bytesRead = source.read (buffer.get(), chunkBytes);
        if (bytesRead < 1)
            break;

        total += bytesRead;
        if (total > maxBytes)
            return false;

        destination.write (buffer.get(), (size_t) bytesRead);
    }

    return callingThreadMayContinue() && ! source.isError();
}

juce::String WebRequest::perform (const juce::URL& url, const Parameters& parameters, const juce::String& method)
{
    const auto address = withParameters (url, parameters);
    auto* current = openStream (address, isPostMethod (method));

    if (current == nullptr)
        return {};

    // Connecting and reading happen outside the lock, so cancelStream from another thread
    // can interrupt them. No time-out of our own: the owner cancels when it stops waiting.
    if (! current->connect (nullptr))
        return {};

    if (! callingThreadMayContinue())
        return {};

    if (current->isError() || current->getStatusCode() != 200)
        return {};

    juce::MemoryOutputStream body ((size_t) initialBodyBytes);
    if (! readBody (*current, maxReplyBytes, body))
        return {};

    return juce::String::createStringFromData (body.getData(), (int) body.getDataSize());
}
