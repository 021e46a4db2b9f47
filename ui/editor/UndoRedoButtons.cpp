/*
 * Draws the undo/redo pair and makes it work. The container cuts both glyphs out of one preloaded
 * art image, turns them white on transparent and gives one to each StepButton. It tries again on
 * every paint until the undo icon is valid. Each StepButton paints a rounded frame whose fill and
 * outline follow its pressed and hover state. On mouse-down it steps the state manager's history
 * in its own direction while holding the state lock, but only if such a step is available.
 */
#include "ui/editor/UndoRedoButtons.h"

#include "ui/theme/ArtPreloader.h"

namespace
{
/** Dark strokes on a light ground become opaque white strokes on a transparent ground. */
void whiteOnTransparent (juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            // Brightness is the largest of the three channels, scaled to 0 … 1; pixels above 0.9
            // count as background and are cleared.
            const float b = (float)std::max ({c.getRed(), c.getGreen(), c.getBlue()}) / 255.0f;
            if (b > 0.9f)
            {
                pixels.setPixelColour (x, y, juce::Colours::transparentBlack);
                continue;
            }
            // Darker pixels become more opaque: a largest channel of 51 gives b = 0.2, a = 0.8 and
            // alpha 204.
            const float a = 1.0f - b;
            const auto alpha = a <= 0.0f ? 0 : a >= 1.0f ? 255 : juce::roundToInt (a * 255.0f);
            pixels.setPixelColour (x, y, juce::Colours::white.withAlpha ((juce::uint8)alpha));
        }
}
} // namespace

UndoRedoButtons::StepButton::StepButton (StateManager* manager, Direction d)
    : stateManager (manager), direction (d)
{
}

void UndoRedoButtons::StepButton::paint (juce::Graphics& g)
{
    // The frame is inset one pixel on each side so the 1-pixel outline is not clipped; a size
    // under 2 pixels gives an empty rectangle instead of a negative one.
    const float rw = std::max ((float)getWidth() - 2.0f, 0.0f),
                rh = std::max ((float)getHeight() - 2.0f, 0.0f);
    const juce::Rectangle<float> r (1.0f, 1.0f, rw, rh);

    g.setColour (juce::Colour (pressed ? 0x26ffffffu : 0x0dffffffu));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (pressed ? 0xff : hovered ? 0xd9 : 0xa6)));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    if (icon.isValid())
    {
        const float iw = (float)icon.getWidth(), ih = (float)icon.getHeight();
        // The icon is scaled evenly to fit and then centred: a 30 × 15 icon in a 22 × 22 button
        // has a 20 × 20 inner area, so s = 2/3 and it is drawn 20 × 10 at (1, 6).
        const float s = std::min (rw / iw, rh / ih);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (icon, juce::AffineTransform::scale (s).translated (
                                          (rw - iw * s) / 2.0f + 1.0f, (rh - ih * s) / 2.0f + 1.0f));
    }
}

void UndoRedoButtons::StepButton::mouseDown (const juce::MouseEvent&)
{
    // The pressed look is set before any check, so a button with no manager, or with nothing to
    // step, still shows the click.
    pressed = true;
    repaint();
    if (stateManager == nullptr)
        return;

    auto& history = stateManager->undo_manager;
    // The lock is taken only when a step exists, so a click on an empty history takes no lock.
    if (direction == Direction::undo ? history.canUndo() : history.canRedo())
    {
        const StateLock lock (stateManager, true);
        if (direction == Direction::undo)
            history.undo();
        else
            history.redo();
    }
}

void UndoRedoButtons::StepButton::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

UndoRedoButtons::UndoRedoButtons (StateManager* manager) : undoButton (manager), redoButton (manager)
{
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    loadIcons();
}

void UndoRedoButtons::loadIcons()
{
    // A valid undo icon means both icons were set; otherwise the art may not have been available
    // yet, and paint tries again.
    if (undoButton.getIcon().isValid())
        return;
    auto icons = makeIcons (ArtPreloader::takeThroughImageCache (ArtPreloader::undoRedoArt()));
    undoButton.setIcon (std::move (icons.first));
    redoButton.setIcon (std::move (icons.second));
}

std::pair<juce::Image, juce::Image> UndoRedoButtons::makeIcons (const juce::Image& art)
{
    if (!art.isValid())
        return {};

    const int half = art.getWidth() / 2;
    // For an 800 × 400 art image each half is 400 wide and each icon is 20 × 20; the max keeps
    // icons from very small art at least one pixel wide.
    const int iw = std::max (1, art.getWidth() / 40), ih = std::max (1, art.getHeight() / 20);
    std::pair<juce::Image, juce::Image> icons;
    juce::Image* targets[] = {&icons.first, &icons.second};
    for (int glyph = 0; glyph < 2; ++glyph)
    {
        juce::Image icon (juce::Image::ARGB, iw, ih, true);
        {
            juce::Graphics g (icon);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (art, 0, 0, iw, ih, glyph * half, 0, half, art.getHeight());
        }
        whiteOnTransparent (icon);
        *targets[glyph] = std::move (icon);
    }
    return icons;
}

void UndoRedoButtons::paint (juce::Graphics&)
{
    loadIcons();
}

void UndoRedoButtons::resized()
{
    // With an odd width the right-most column stays uncovered: a width of 41 gives two 20-pixel
    // buttons.
    const int half = getWidth() / 2;
    undoButton.setBounds (0, 0, half, getHeight());
    redoButton.setBounds (half, 0, half, getHeight());
}
