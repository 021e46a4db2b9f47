#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes an 8-bit RGB or RGBA PNG straight into a new image, with the pixels JUCE's own loader
    gives (RGB stays RGB, RGBA becomes premultiplied ARGB), but in one pass over the image instead
    of JUCE's three (a temporary buffer, a cleared image, a conversion): on the window's largest art
    that is most of the decoding time. Any other kind of PNG goes through JUCE's loader; data that
    does not decode gives an empty image. Safe on any thread. */
juce::Image decode_png (const void* data, size_t size);
