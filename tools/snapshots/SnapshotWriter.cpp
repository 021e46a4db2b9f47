/*
 * Renders a component on a dark backdrop and saves it as PNG at scales 1 and 2, keeping every
 * picture in a per-folder list that finish() later lays out as captioned contact sheets. add()
 * borrows the component through a temporary Backdrop, which reparents it and then returns it to
 * its old parent and bounds. Every successful write is appended to the written list; a failed
 * write only makes the returned flag false, and the remaining files are still attempted.
 */
#include "SnapshotWriter.h"

#include "ui/theme/Typefaces.h"

namespace
{
/** Holds a component on the dark backdrop, `margin` pixels in from every edge. */
struct Backdrop : juce::Component
{
    // The old parent and bounds are saved before addAndMakeVisible reparents the component, so the
    // destructor can restore them; the backdrop adds the margin on each side, e.g. a 541×293
    // component with margin 6 gives 553×305.
    Backdrop (juce::Component& c, int margin)
    {
        previousParent = c.getParentComponent();
        previousBounds = c.getBounds();
        addAndMakeVisible (c);
        c.setTopLeftPosition (margin, margin);
        setSize (c.getWidth() + 2 * margin, c.getHeight() + 2 * margin);
        child = &c;
    }
    ~Backdrop() override
    {
        // A component that had no parent stays detached, but it still gets its old bounds back.
        removeChildComponent (child);
        if (previousParent != nullptr)
            previousParent->addAndMakeVisible (child);
        child->setBounds (previousBounds);
    }
    void paint (juce::Graphics& g) override { g.fillAll (SnapshotWriter::backdrop()); }

    juce::Component* child = nullptr;
    juce::Component* previousParent = nullptr;
    juce::Rectangle<int> previousBounds;
};
} // namespace

SnapshotWriter::SnapshotWriter (juce::File rootFolder) : root (std::move (rootFolder)) {}

bool SnapshotWriter::writePng (const juce::Image& image, const juce::File& file)
{
    // The folder is created and any old file deleted first, because FileOutputStream appends to an
    // existing file instead of replacing it.
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream (image, out))
        return false;
    written.push_back (file);
    return true;
}

bool SnapshotWriter::add (const juce::String& folderAndName, juce::Component& component, int margin)
{
    Backdrop frame (component, margin);
    bool ok = true;
    for (const int scale : {1, 2})
    {
        // The whole backdrop is captured, margin included, so the scale-2 image has twice the
        // pixels in each dimension.
        const auto image = frame.createComponentSnapshot (frame.getLocalBounds(), true, (float)scale);
        // The write comes before `&& ok`, so one failure never skips the later writes.
        ok = writePng (image, root.getChildFile (folderAndName + "@" + juce::String (scale) + "x.png")) && ok;
        sheets[folderAndName.upToLastOccurrenceOf ("/", false, false) + "/sheet@" + juce::String (scale) +
               "x.png"]
            .push_back ({folderAndName.fromLastOccurrenceOf ("/", false, false), image});
    }
    return ok;
}

bool SnapshotWriter::finish()
{
    bool ok = true;
    constexpr int kMaxWidth = 1800;
    constexpr int kCaption = 28;
    constexpr int kGap = 20;

    // sheets is a std::map, so the sheets are written in key order.
    for (const auto& [sheetPath, pictures] : sheets)
    {
        // Rows filled left to right, each as tall as its tallest picture.
        std::vector<juce::Rectangle<int>> places;
        int x = kGap, y = kGap, rowHeight = 0, width = 0;
        for (const auto& picture : pictures)
        {
            // Each cell is at least 190 pixels wide so the caption has room, and it is kCaption
            // taller than its picture.
            const int w = juce::jmax (picture.second.getWidth(), 190);
            const int h = picture.second.getHeight() + kCaption;
            // A row wraps only once it holds a picture, so a picture wider than 1800 still gets a
            // row of its own; cells 553 wide start at x = 20, 593 and 1166, and the next, at 1739,
            // would end at 2292, so it moves down.
            if (x > kGap && x + w > kMaxWidth)
            {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            places.push_back ({x, y, w, h});
            x += w + kGap;
            // x already includes the trailing gap, so the sheet keeps a kGap margin on the right.
            width = juce::jmax (width, x);
            rowHeight = juce::jmax (rowHeight, h);
        }

        juce::Image sheet (juce::Image::ARGB, width, y + rowHeight + kGap, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff2b2e33));
        g.setFont (Typefaces::monoFont (14.0f));
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            const auto& place = places[i];
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            // The caption sits in a 22-pixel band at the top of the cell, and the picture is drawn
            // below it at kCaption.
            g.drawText (pictures[i].first, place.withHeight (kCaption - 6), juce::Justification::centredLeft,
                        true);
            g.drawImageAt (pictures[i].second, place.getX(), place.getY() + kCaption);
        }
        ok = writePng (sheet, root.getChildFile (sheetPath)) && ok;
    }
    return ok;
}
