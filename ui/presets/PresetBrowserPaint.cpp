/*
 * Paints the preset browser: a titled panel split into a folder tree, the filtered preset list
 * with a favourite heart on each row, and an info pane for the hovered preset. paint builds one
 * Geometry from the component's size and passes it to each pane painter, so all three panes agree
 * on widths, tops and row height. The two list painters read the browser's scroll offsets and its
 * selected and hovered indices, clip to their pane, and add a scroll bar only when the rows
 * overflow. paintDetails stacks its blocks downward against a fixed bottom, shrinking each block
 * to the room that is left.
 */
#include "ui/presets/PresetBrowser.h"

#include "state/StateManager.h"
#include "ui/theme/Typefaces.h"

namespace
{
// kRule fills both pane dividers and the scroll track; kHeading colours the three pane headings.
const juce::Colour kRule{0x1affffff}, kHeading{0x80ffffff};
const juce::String kFullHeart = juce::String::charToString ((juce::juce_wchar)0x2665);
const juce::String kEmptyHeart = juce::String::charToString ((juce::juce_wchar)0x2661);

/** The scroll bar of a list whose `rows` exceed the `fit` rows shown: a 4-pixel track and thumb
    along the pane's right edge. */
void paintScrollBar (juce::Graphics& g, int paneRight, int paneWidth, int listHeight, int rows, int fit,
                     int scroll)
{
    // With every row fitting, no bar is drawn; this also keeps `rows - fit` below from being zero.
    if (rows <= fit)
        return;
    // The track is the list height less 4 and never negative: a list height of 200 gives 196, and
    // anything under 4 gives 0.
    const int track = juce::jmax (listHeight, 4) - 4;
    // The thumb's length follows the visible fraction, held to at least a tenth and at least 20
    // px: 10 of 40 rows on a 196 track gives 0.25 * 196 = 49.
    const int thumb =
        juce::jmax ((int)(juce::jlimit (0.1f, 1.0f, (float)fit / (float)rows) * (float)track), 20);
    const int stripe = juce::jmin (paneWidth, 6);
    // The stripe is at most 6 px wide and the bar sits one pixel inside it, stripe - 2 wide (4 px
    // in a wide pane); a very narrow pane gets zero width, never negative.
    const float x = (float)(paneRight - stripe + 1), w = (float)(juce::jmax (stripe, 2) - 2);
    g.setColour (kRule);
    g.fillRoundedRectangle (x, 60.0f, w, (float)track, 2.0f);
    // The thumb moves over the free track in proportion to scroll / (rows - fit): track 196, thumb
    // 49, scroll 15 of 30 gives 147 * 0.5 = 73.5, truncated to 73, so y = 133. At the last scroll
    // position the thumb's bottom meets the track's end.
    const int y = 60 + (int)((float)(track - thumb) * (float)scroll / (float)(rows - fit));
    g.setColour (juce::Colour (0x4cffffff));
    g.fillRoundedRectangle (x, (float)y, w, (float)thumb, 2.0f);
}
} // namespace

void PresetBrowser::paint (juce::Graphics& g)
{
    // Built once per paint so every pane painter below uses the same measurements.
    const Geometry geo (getWidth(), getHeight());

    PresetLooks::paintPanel (g, getLocalBounds(), 8.0f, juce::Colour (0xf21e1e1e), juce::Colour (0x33ffffff));

    g.setColour (juce::Colours::white);
    g.setFont (Typefaces::monoFont (16.0f));
    g.drawText ("PRESETS", juce::Rectangle<int> (12, 0, getWidth() - 24, 32),
                juce::Justification::centredLeft, true);

    const int top = Geometry::paneTop;
    g.setColour (kRule);
    // Dividers at the folder pane's right edge and at the preset pane's right edge, each as tall
    // as its own pane.
    g.fillRect (geo.folderWidth, top, 1, geo.folderHeight);
    g.fillRect (geo.folderWidth + geo.presetWidth, top, 1, geo.presetHeight);

    g.setColour (kHeading);
    g.setFont (Typefaces::monoFont (12.0f));
    const auto left = juce::Justification::centredLeft;
    g.drawText ("FOLDERS", juce::Rectangle<int> (8, top, geo.folderWidth - 16, 20), left, true);
    g.drawText ("PRESETS", juce::Rectangle<int> (geo.folderWidth + 8, top, geo.presetWidth - 16, 20), left,
                true);
    g.drawText ("INFO", juce::Rectangle<int> (geo.detailsX, top, geo.detailsWidth, 20), left, true);

    paintFolders (g, geo);
    paintPresets (g, geo);
    paintDetails (g, geo);
}

void PresetBrowser::paintFolders (juce::Graphics& g, const Geometry& geo)
{
    const int listTop = Geometry::listTop, rowH = Geometry::rowHeight, L = geo.folderWidth;
    {
        // Restores the clip when the block ends, so the scroll bar drawn after it is not cut to
        // the list.
        juce::Graphics::ScopedSaveState clip (g);
        // Clips 20 px less than the pane's height, since the pane's heading sits at its top.
        g.reduceClipRegion (0, listTop, L, geo.folderHeight - 20);
        for (int i = folderScroll; i < (int)visibleFolders.size(); ++i)
        {
            const int y = listTop + rowH * (i - folderScroll);
            // Stops at the first row starting below the pane; a row only partly inside is cut by
            // the clip.
            if (y >= Geometry::paneTop + geo.folderHeight)
                break;
            const auto& entry = *visibleFolders[(size_t)i];
            // A row both selected and hovered takes the brighter selected fill.
            if (i == selectedFolder || i == hoveredFolder)
            {
                g.setColour (juce::Colour (i == selectedFolder ? 0x26ffffff : 0x14ffffff));
                g.fillRect (0, y, L, rowH);
            }
            // Indents 12 px per depth level, capped so the text box keeps a non-negative width:
            // depth 3 in a 40 px pane gives min(36, 24) = 24 and a zero-width box.
            const int indent = juce::jmin (12 * entry.depth, L - 16);
            g.setFont (Typefaces::monoFont (entry.depth == 0 ? 14.0f : 12.0f));
            g.setColour (i == selectedFolder ? juce::Colours::white
                         : entry.depth > 0   ? juce::Colour (0x99ffffff)
                                             : juce::Colour (0xb2ffffff));
            g.drawText (entry.name, juce::Rectangle<int> (8 + indent, y, L - 16 - indent, rowH),
                        juce::Justification::centredLeft, true);
        }
    }
    // The folder pane starts at x 0, so its width is also its right edge.
    paintScrollBar (g, L, L, geo.folderHeight - 20, (int)visibleFolders.size(), geo.folderRowsFit,
                    folderScroll);
}

void PresetBrowser::paintPresets (juce::Graphics& g, const Geometry& geo)
{
    const int listTop = Geometry::listTop, rowH = Geometry::rowHeight;
    const int L = geo.folderWidth, M = geo.presetWidth;
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (L, listTop, M, geo.presetHeight - 20);
        for (int i = presetScroll; i < filteredNames.size(); ++i)
        {
            const int y = listTop + rowH * (i - presetScroll);
            if (y >= Geometry::paneTop + geo.presetHeight)
                break;
            const bool selected = i == selectedPreset, hovered = i == hoveredPreset;
            if (selected || hovered)
            {
                g.setColour (juce::Colour (selected ? 0x26ffffff : 0x14ffffff));
                g.fillRect (L, y, M, rowH);
            }
            g.setFont (Typefaces::monoFont (12.0f));
            g.setColour (selected ? juce::Colours::white : juce::Colour (0xb2ffffff));
            // The name box stops 48 px short of the pane's right edge, leaving the heart room.
            g.drawText (filteredNames[i], juce::Rectangle<int> (L + 8, y, M - 48, rowH),
                        juce::Justification::centredLeft, true);

            const auto folder = folderOfPreset (i);
            // Without a state manager or a known folder the row shows the empty heart.
            const bool favourite = stateManager != nullptr && folder.isNotEmpty() &&
                                   stateManager->is_favorite (folder, filteredNames[i]);
            const bool heartHovered = i == hoveredHeart;
            g.setFont (Typefaces::monoFont (18.0f));
            g.setColour (favourite ? juce::Colour (heartHovered ? 0xffff6478 : 0xffdc5064)
                                   : juce::Colour (heartHovered ? 0x80ffffff : 0x40ffffff));
            // The heart box is capped at the pane's width so it never starts left of the pane.
            const int heartW = juce::jmin (M, Geometry::heartWidth);
            g.drawText (favourite ? kFullHeart : kEmptyHeart,
                        juce::Rectangle<int> (L + M - heartW, y, heartW, rowH), juce::Justification::centred,
                        false);
        }
    }

    if (filteredNames.isEmpty())
    {
        g.setColour (juce::Colour (0x66ffffff));
        g.setFont (Typefaces::monoFont (12.0f));
        g.drawText ("No presets", juce::Rectangle<int> (L + 8, listTop, M - 16, geo.presetHeight - 20),
                    juce::Justification::centredTop, true);
    }
    paintScrollBar (g, L + M, M, geo.presetHeight - 20, filteredNames.size(), geo.presetRowsFit,
                    presetScroll);
}

void PresetBrowser::paintDetails (juce::Graphics& g, const Geometry& geo)
{
    // The pane runs from y 62 to `bottom`, never above 62: a height of 400 gives bottom 382.
    const int x = geo.detailsX, width = geo.detailsWidth, bottom = 62 + juce::jmax (getHeight() - 80, 0);
    int y = 62;
    // Each block gets its requested height clamped to the room left, so y never passes `bottom`:
    // at y 370 with bottom 382, block (18) is 12, and once y reaches bottom every later block is
    // 0.
    const auto block = [&] (int height) { return juce::jlimit (0, height, bottom - y); };
    const auto topLeft = juce::Justification::topLeft;

    // An empty name means no preset is hovered.
    if (details.name.isEmpty())
    {
        g.setColour (juce::Colour (0x66ffffff));
        g.setFont (Typefaces::monoFont (11.0f));
        g.drawFittedText ("Hover over a preset to see details",
                          juce::Rectangle<int> (x, y, width, bottom - y), topLeft, 3, 1.0f);
        return;
    }

    g.setColour (juce::Colours::white);
    g.setFont (Typefaces::monoFont (14.0f));
    g.drawText (details.name, juce::Rectangle<int> (x, y, width, block (18)), topLeft, true);
    y += block (18);

    if (details.creator.isNotEmpty())
    {
        g.setColour (juce::Colour (0x99ffffff));
        g.setFont (Typefaces::monoFont (11.0f));
        g.drawText ("by " + details.creator, juce::Rectangle<int> (x, y, width, block (14)), topLeft, true);
        y += block (14);
    }
    else
    {
        // With no creator line, a 4 px gap stands in for it.
        y += block (4);
    }

    if (details.description.isNotEmpty())
    {
        y += block (4);
        g.setColour (juce::Colour (0xb2ffffff));
        g.setFont (Typefaces::monoFont (11.0f));
        // Wrapped, never squeezed: monospaced text squashed sideways reads badly.
        g.drawFittedText (details.description, juce::Rectangle<int> (x, y, width, block (40)), topLeft, 3,
                          1.0f);
        y += block (40);
    }

    if (!details.tags.isEmpty())
    {
        y += block (6);
        g.setColour (juce::Colour (0x80ffffff));
        g.setFont (Typefaces::monoFont (10.0f));
        g.drawText ("TAGS", juce::Rectangle<int> (x, y, width, block (12)), topLeft, true);
        y += block (12) + block (3);

        int px = x, py = y;
        for (const auto& tag : details.tags)
        {
            // A pill's width is estimated at 6 px per character plus 12 px of padding, at least
            // 30: a 4-character tag gets 36.
            const int pw = juce::jmax ((int)(6.0f * (float)tag.length() + 12.0f), 30);
            // A tag that would overflow wraps to a new row of 19 px, unless it is first in its
            // row, so a tag wider than the pane keeps a row to itself.
            if (px + pw > x + width && px > x)
            {
                px = x;
                py += 19;
            }
            // Pills below the pane's bottom are skipped, while px still advances for the tags
            // after them.
            if (py + 16 <= bottom)
            {
                g.setColour (juce::Colour (0xb2466e96));
                g.fillRoundedRectangle ((float)px, (float)py, (float)pw, 16.0f, 3.0f);
                g.setColour (juce::Colours::white);
                g.drawText (tag, juce::Rectangle<int> (px, py, pw, 16), juce::Justification::centred, true);
            }
            px += pw + 3;
        }
    }
    else if (details.creator.isEmpty() && details.description.isEmpty())
    {
        y += block (8);
        g.setColour (juce::Colour (0x4cffffff));
        g.setFont (Typefaces::monoFont (10.0f));
        g.drawText ("No metadata", juce::Rectangle<int> (x, y, width, block (14)), topLeft, true);
    }
}
