#pragma once

// Tells, before libwebp decodes a WebP file, how many groups of prefix codes libwebp will
// read for its lossless bitstreams (a lossless image, or the alpha plane of a lossy one).
// A lossless image may pick one group of five prefix codes per tile through an "entropy
// image", and libwebp reads (and for the groups in use, builds and keeps tables for) every
// group up to the highest one named: a 300 KB file naming 65,536 groups held libwebp
// 1.2.4 for four seconds and 364 MB. libwebp's own encoder never writes more than 2600.
//
// The count comes from reading the bitstream exactly as far as libwebp does before it
// reads the groups: the header, the transforms and their sub-images, and the entropy
// image, all of them small (a sixteenth of the image at most). Copies and colour-cache
// hits in the entropy image only repeat values it already holds, so the highest group
// named by a literal (or 0) bounds what libwebp will see. Pure function; any thread.

#include <cstddef>

class WebPPrefixGroupCounter
{
public:
    // The largest number of prefix-code groups among the file's lossless bitstreams (1 for
    // a bitstream without an entropy image; 0 when the file has no lossless data at all),
    // or -1 when a lossless bitstream cannot be read that far (cut short or invalid, which
    // libwebp refuses too).
    static int readMostGroups (const void* data, std::size_t size);
};
