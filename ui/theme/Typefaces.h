#pragma once

#include <juce_graphics/juce_graphics.h>

/** The interface's two embedded typefaces, made once per process from the compiled-in font bytes
    and released with the other shared interface resources when the last instance goes. Nothing is
    looked up by family name: on Linux a missing family silently becomes another font. */
namespace Typefaces
{
/** The monospaced interface font (DejaVu Sans Mono). */
juce::Typeface::Ptr mono();

/** The light caption font (DejaVu Sans ExtraLight). */
juce::Typeface::Ptr light();

/** The monospaced font at a height; the default font if the typeface could not be made. */
juce::Font monoFont (float height);

/** The light caption font at a height; the default font if the typeface could not be made. */
juce::Font lightFont (float height);
} // namespace Typefaces
