#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes an 8-bit RGB or RGBA PNG straight into a new image, with the pixels JUCE's own loader
    gives (RGB stays RGB, RGBA becomes premultiplied ARGB), but in one pass over the image instead
    of JUCE's three (a temporary buffer, a cleared image, a conversion): on the window's largest art
    that is most of the decoding time. Any other kind of PNG goes through JUCE's loader; data that
    does not decode gives an empty image. Safe on any thread. */
juce::Image decode_png (const void* data, size_t size);

/** A decoder that stands in for decode_png. */
using PngDecoderFunction = juce::Image (*) (const void* data, size_t size);

/** While it exists, decode_png hands every call to `standIn` instead, so that a test can give the
    interface art that does not decode and count how often it is decoded. One at a time. */
class ScopedPngDecoder
{
public:
    explicit ScopedPngDecoder (PngDecoderFunction standIn);
    ~ScopedPngDecoder();

private:
    PngDecoderFunction previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedPngDecoder)
};
