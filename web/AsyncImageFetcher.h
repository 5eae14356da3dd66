#pragma once

// Downloads one image on a thread of its own ("Async Image Fetcher Thread") and hands it,
// decoded, to a callback on the message thread; a failed download hands over a null image.
// PNG, JPEG and WebP are decoded through the system libraries (libpng, libjpeg,
// libwebp), GIF by a decoder of our own; never by JUCE 7's readers, which crash on
// damaged data.
//
// Everything the network sends is bounded before it is trusted: only http and https
// addresses are fetched, the body may be at most maxImageBytes long, and an image whose
// header declares a side longer than maxImageSide is refused before it is decoded (a
// small file can otherwise declare a canvas of many gigabytes).
//
// Owner (message thread): construct, startThread once, then cancel and hand it to the
// WorkerKeeper, or delete it (the destructor cancels and waits; the thread is never
// killed). cancel: any thread.

#include "web/WebRequest.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

class AsyncImageFetcher : public juce::Thread
{
public:
    using ImageCallback = std::function<void (const juce::Image&)>;

    // The panel draws the image unscaled on a card of 522 x 443; 2048 covers that card at
    // a display scale of 1.5 with room to spare, and keeps a decode at the limit to about
    // 16 MB of pixels (twice as much with a decoder's own buffers).
    static constexpr int maxImageSide = 2048;
    static constexpr juce::int64 maxImageBytes = 8 * 1024 * 1024;
    // Below this no image format can be recognised.
    static constexpr int minImageBytes = 5;

    AsyncImageFetcher (const juce::URL& url, ImageCallback onImage);
    ~AsyncImageFetcher() override;

    void cancel();

    // One blocking download; the decoded image or a null image. Worker thread.
    juce::Image downloadImage (const juce::URL& address);

    // Asked again and again while an image decodes; true means give up (the decode then
    // yields a null image). Empty: never give up.
    using AbandonCheck = std::function<bool()>;

    // The image in data, or a null image when it is too short, of no known format, declares
    // a side over maxImageSide, does not decode, would cost a decoder more work than an
    // image of its size can need, or shouldAbandon answers true. Any thread.
    static juce::Image decodeImage (const juce::MemoryBlock& data, const AbandonCheck& shouldAbandon = {});

    void run() override;

private:
    WebRequest request;
    juce::URL url;
    ImageCallback onImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncImageFetcher)
};
