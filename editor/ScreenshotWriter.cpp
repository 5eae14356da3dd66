#include "editor/ScreenshotWriter.h"

#include <png.h>

#include <csetjmp>

namespace
{
constexpr int fileBufferBytes = 16384;
constexpr const char* partialSuffix = ".partial";

struct PngDestination
{
    juce::OutputStream& stream;
    bool failed = false;
};

// libpng reports errors by jumping back to the setjmp in encodeRows; nothing it skips owns
// anything.
void onPngError (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void onPngWarning (png_structp, png_const_charp) {}

void writePngData (png_structp png, png_bytep data, png_size_t length)
{
    auto& destination = *static_cast<PngDestination*> (png_get_io_ptr (png));
    if (! destination.stream.write (data, length))
    {
        destination.failed = true;
        png_error (png, "the stream failed");
    }
}

void flushPngData (png_structp) {}

// The rows, with libpng's error jump set here: only trivially destructible locals live
// between the setjmp and any call that may jump back to it.
bool encodeRows (png_structp png, png_infop info, const juce::Image::BitmapData& pixels, bool alpha,
                 png_bytep row, PngDestination& destination, const std::function<bool()>& keepGoing)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_write_fn (png, &destination, writePngData, flushPngData);
    png_set_IHDR (png, info, (png_uint_32) pixels.width, (png_uint_32) pixels.height, 8,
                  alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);

    for (int y = 0; y < pixels.height; ++y)
    {
        if (! keepGoing())
            return false;

        auto* out = row;
        const auto* in = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x, in += pixels.pixelStride)
        {
            if (alpha)
            {
                // JUCE keeps premultiplied pixels; PNG stores straight alpha.
                auto pixel = *reinterpret_cast<const juce::PixelARGB*> (in);
                pixel.unpremultiply();
                *out++ = pixel.getRed();
                *out++ = pixel.getGreen();
                *out++ = pixel.getBlue();
                *out++ = pixel.getAlpha();
            }
            else
            {
                const auto& pixel = *reinterpret_cast<const juce::PixelRGB*> (in);
                *out++ = pixel.getRed();
                *out++ = pixel.getGreen();
                *out++ = pixel.getBlue();
            }
        }
        png_write_row (png, row);
    }

    png_write_end (png, info);
    return true;
}
} // namespace

bool ScreenshotWriter::writePng (const juce::Image& picture, juce::OutputStream& stream, const std::function<bool()>& keepGoing)
{
    if (! picture.isValid())
        return false;

    // Rows are read as RGB or premultiplied ARGB pixels.
    const auto source = picture.getFormat() == juce::Image::SingleChannel ? picture.convertedToFormat (juce::Image::ARGB)
                                                                           : picture;
    const juce::Image::BitmapData pixels (source, juce::Image::BitmapData::readOnly);
    std::vector<png_byte> row ((size_t) pixels.width * 4);
    PngDestination destination { stream };

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png == nullptr)
        return false;

    auto* info = png_create_info_struct (png);
    const bool encoded = info != nullptr
                      && encodeRows (png, info, pixels, source.hasAlphaChannel(), row.data(), destination, keepGoing);
    png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);
    return encoded && ! destination.failed;
}

//==============================================================================
ScreenshotWriter::ScreenshotWriter() = default;

ScreenshotWriter::~ScreenshotWriter()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    abandon = true;
    wake.notify_all();

    if (worker.joinable())
        worker.join();

    // Results that came in meanwhile are dropped: their callers are going away too.
    cancelPendingUpdate();
}

void ScreenshotWriter::write (juce::Image picture, const juce::File& target, ResultCallback onResult)
{
    const int id = nextId++;
    callbacks[id] = std::move (onResult);

    {
        const std::lock_guard<std::mutex> guard (lock);

        // Refused pictures still take their turn, so results come back in order; they hold
        // no pixels.
        if (picturesInHand >= maxPicturesInHand || target == juce::File())
            picture = {};

        if (picture.isValid())
            ++picturesInHand;

        jobs.push_back ({ id, std::move (picture), target });
    }
    wake.notify_one();

    if (! worker.joinable())
        worker = std::thread ([this] { run(); });
}

void ScreenshotWriter::run()
{
    juce::Thread::setCurrentThreadName ("Screenshot PNG");

    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> guard (lock);
            wake.wait (guard, [this] { return stopping || ! jobs.empty(); });
            if (stopping)
                return;

            job = std::move (jobs.front());
            jobs.pop_front();
        }

        const bool written = writeFile (job);
        const bool heldPixels = job.picture.isValid();
        job.picture = {};

        {
            const std::lock_guard<std::mutex> guard (lock);
            if (heldPixels)
                --picturesInHand;
            results.push_back ({ job.id, written });
        }
        triggerAsyncUpdate();
    }
}

bool ScreenshotWriter::writeFile (const Job& job) const
{
    if (! job.picture.isValid())
        return false;

    // Hidden, and named unlike a screenshot, so nothing looking at the desktop takes a half
    // written picture for one; it removes itself unless it was renamed into place.
    const juce::TemporaryFile temporary (job.target, job.target.getSiblingFile ("." + job.target.getFileName() + partialSuffix));
    temporary.getFile().deleteFile();   // a leftover would be appended to
    {
        juce::FileOutputStream stream (temporary.getFile(), fileBufferBytes);
        if (! stream.openedOk())
            return false;

        if (! writePng (job.picture, stream, [this] { return ! abandon.load(); }))
            return false;

        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }

    // One rename, no retries: the editor may be waiting for this thread to end.
    return ! abandon.load() && temporary.getFile().replaceFileIn (job.target);
}

void ScreenshotWriter::handleAsyncUpdate()
{
    std::vector<Result> finished;
    {
        const std::lock_guard<std::mutex> guard (lock);
        finished.swap (results);
    }

    for (const auto& result : finished)
    {
        auto found = callbacks.find (result.id);
        if (found == callbacks.end())
            continue;

        auto callback = std::move (found->second);
        callbacks.erase (found);
        if (callback != nullptr)
            callback (result.written);
    }
}
