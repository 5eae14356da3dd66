#pragma once

// Tells, before libwebp decodes a WebP file, how many groups of prefix codes libwebp will
// read for the lossless bitstream it decodes (a lossless image, or the alpha plane of a
// lossy one). A lossless image may pick one group of five prefix codes per tile through an
// "entropy image", and libwebp reads (and for the groups in use, builds and keeps tables
// for) every group up to the highest one named: a 300 KB file naming 65,536 groups held
// libwebp 1.2.4 for four seconds and 364 MB. libwebp's own encoder never writes more than
// 2600.
//
// The count comes from reading the bitstream exactly as far as libwebp does before it
// reads the groups: the header, the transforms and their sub-images, and the entropy
// image, all of them small (a sixteenth of the image at most). Copies and colour-cache
// hits in the entropy image only repeat values it already holds, so the highest group
// named by a literal (or 0) bounds what libwebp will see.
//
// Only what libwebp decodes is read: of several alpha chunks, libwebp 1.2.4 decodes the
// last one before the image and skips the others, so a file of thousands of them costs no
// more than one. The reading is bounded by the bits it reads (a sub-image whose codes all
// have one symbol takes no bits per pixel, and is settled in one step), and asks whether
// to give up as it goes. Pure function; any thread.

#include <cstddef>
#include <functional>

class WebPPrefixGroupCounter
{
public:
    // The number of prefix-code groups libwebp reads for the file's lossless bitstream (1
    // for a bitstream without an entropy image; 0 when libwebp decodes no lossless data),
    // or -1 when that bitstream cannot be read that far (cut short or invalid, which libwebp
    // refuses too) or shouldAbandon (may be empty; asked every so many steps) answered true.
    static int readMostGroups (const void* data, std::size_t size, const std::function<bool()>& shouldAbandon = {});
};
