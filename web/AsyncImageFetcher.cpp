#include "web/AsyncImageFetcher.h"

#include "web/GifDecoder.h"
#include "web/ImageHeaderReader.h"
#include "web/JpegDecoder.h"
#include "web/PngDecoder.h"
#include "web/WebPImageFormat.h"

#include <juce_events/juce_events.h>

#include <stdexcept>

AsyncImageFetcher::AsyncImageFetcher (const juce::URL& address, ImageCallback imageCallback)
    : juce::Thread ("Async Image Fetcher Thread"),
      url (address),
      onImage (std::move (imageCallback))
{
}

AsyncImageFetcher::~AsyncImageFetcher()
{
    cancel();
    waitForThreadToExit (-1);  // never stopThread, which kills a late thread
}

void AsyncImageFetcher::cancel()
{
    signalThreadShouldExit();
    request.cancel();
}

juce::Image AsyncImageFetcher::decodeImage (const juce::MemoryBlock& data, const AbandonCheck& shouldAbandon)
{
    if (data.getSize() < (size_t) minImageBytes)
        return {};

    const auto size = ImageHeaderReader::readDeclaredSize (data.getData(), data.getSize());
    if (size.isEmpty() || size.getWidth() > maxImageSide || size.getHeight() > maxImageSide)
        return {};

    // Not JUCE's PNG, JPEG and GIF readers: on damaged data they crash (see PngDecoder.h,
    // JpegDecoder.h, GifDecoder.h).
    switch (ImageHeaderReader::readFormat (data.getData(), data.getSize()))
    {
        case ImageHeaderReader::Format::png:
            return PngDecoder::decode (data.getData(), data.getSize(), maxImageSide, shouldAbandon);
        case ImageHeaderReader::Format::jpeg:
            return JpegDecoder::decode (data.getData(), data.getSize(), maxImageSide, shouldAbandon);
        case ImageHeaderReader::Format::webp:
            return WebPImageFormat::decode (data.getData(), data.getSize(), shouldAbandon);
        case ImageHeaderReader::Format::gif:
            return GifDecoder::decode (data.getData(), data.getSize(), maxImageSide, shouldAbandon);
        case ImageHeaderReader::Format::unknown:
            break;
    }

    return {};
}

juce::Image AsyncImageFetcher::downloadImage (const juce::URL& address)
{
    try
    {
        // Connecting, the status (only 200) and the cap are the exchange's; any failure
        // there is the one outcome the caller sees, a null image.
        juce::MemoryOutputStream body;
        if (! request.fetch (address, false, maxImageBytes, body) || body.getDataSize() == 0)
            throw std::runtime_error ("Failed to read data from stream.");

        auto image = decodeImage (body.getMemoryBlock(), [this] { return threadShouldExit(); });
        if (! image.isValid())
            throw std::runtime_error ("Failed to load image from data.");

        return image;
    }
    catch (const std::exception&)
    {
        // The texts above only say why inside this function; the caller gets a null image.
        return {};
    }
}

void AsyncImageFetcher::run()
{
    const auto image = downloadImage (url);

    if (threadShouldExit() || onImage == nullptr)
        return;

    juce::MessageManager::callAsync ([callback = onImage, image] { callback (image); });
}
