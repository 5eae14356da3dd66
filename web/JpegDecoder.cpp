#include "web/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace
{
    // Everything the decoder changes lives here, on the heap, so nothing that the long
    // jump returns past is a local variable changed after setjmp.
    struct Decoding
    {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        jpeg_progress_mgr progress {};
        const std::function<bool()>* shouldAbandon = nullptr;
        std::jmp_buf jump {};
        bool created = false;
        std::vector<JSAMPLE> pixels;  // RGB rows, filled while libjpeg may still jump
    };

    [[noreturn]] void leaveOnError (j_common_ptr info)
    {
        std::longjmp (static_cast<Decoding*> (info->client_data)->jump, 1);
    }

    void ignoreMessage (j_common_ptr) {}

    // libjpeg calls this at least once per row of blocks while it reads a scan, and once
    // per call to read scanlines.
    void checkProgress (j_common_ptr common)
    {
        auto* d = static_cast<Decoding*> (common->client_data);
        const auto& shouldAbandon = *d->shouldAbandon;

        if (d->info.input_scan_number > JpegDecoder::maxScans || (shouldAbandon != nullptr && shouldAbandon()))
            std::longjmp (d->jump, 1);
    }
}

juce::Image JpegDecoder::decode (const void* data, std::size_t size, int maxSide, const std::function<bool()>& shouldAbandon)
{
    if (data == nullptr || size == 0)
        return {};

    auto decoding = std::make_unique<Decoding>();
    auto* d = decoding.get();

    d->info.err = jpeg_std_error (&d->errors);
    d->errors.error_exit = leaveOnError;
    d->errors.output_message = ignoreMessage;
    d->info.client_data = d;
    d->shouldAbandon = &shouldAbandon;
    d->progress.progress_monitor = checkProgress;

    if (setjmp (d->jump) != 0)
    {
        if (d->created)
            jpeg_destroy_decompress (&d->info);
        return {};
    }

    jpeg_create_decompress (&d->info);
    d->created = true;
    d->info.progress = &d->progress;
    jpeg_mem_src (&d->info, static_cast<const unsigned char*> (data), (unsigned long) size);

    if (jpeg_read_header (&d->info, TRUE) != JPEG_HEADER_OK
        || d->info.image_width == 0 || d->info.image_height == 0
        || d->info.image_width > (JDIMENSION) maxSide || d->info.image_height > (JDIMENSION) maxSide)
    {
        jpeg_destroy_decompress (&d->info);
        return {};
    }

    d->info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&d->info);

    const auto width = (int) d->info.output_width;
    const auto height = (int) d->info.output_height;
    if (d->info.output_components != 3 || width <= 0 || height <= 0 || width > maxSide || height > maxSide)
    {
        jpeg_destroy_decompress (&d->info);
        return {};
    }

    d->pixels.resize ((size_t) width * (size_t) height * 3);

    while (d->info.output_scanline < d->info.output_height)
    {
        JSAMPROW rows[] = { d->pixels.data() + (size_t) d->info.output_scanline * (size_t) width * 3 };
        if (jpeg_read_scanlines (&d->info, rows, 1) != 1)
            break;
    }

    jpeg_finish_decompress (&d->info);
    jpeg_destroy_decompress (&d->info);

    // No long jump can happen from here on.
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData destination (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        if (shouldAbandon != nullptr && shouldAbandon())
            return {};

        const auto* source = d->pixels.data() + (size_t) y * (size_t) width * 3;
        auto* line = destination.getLinePointer (y);

        for (int x = 0; x < width; ++x, source += 3)
            reinterpret_cast<juce::PixelRGB*> (line + x * destination.pixelStride)->setARGB (0xff, source[0], source[1], source[2]);
    }

    return image;
}
