/*
 * Runs the visualizer's drawing on a background thread that sleeps until its wake flag is set,
 * then does one render pass. A pass may rerun the adaptive zoom, takes a snapshot of the image
 * size and the newest history samples, and draws into a spare image that is then swapped with the
 * current one. Scrolling moves only by whole 3-pixel columns, redrawing just the freed strip,
 * while a full redraw repaints every column. Each column is a stack of 3 × 3 dot sprites coloured
 * by lane or greyed, and the finished frame, upscaled when needed, is handed to the message thread
 * through `frontImage` and an async update.
 */
#include "ui/visualizer/TransientVisualizer.h"

#include "params/ParameterIndex.h"
#include "state/StateManager.h"
#include "ui/visualizer/LaneColours.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Sprite slot of the greyed colour, after lanes 1–3. */
constexpr size_t kGreyedSprite = 3;

/** Copies a 3 × 3 cell to (x, y), clipped to the picture. */
void blitCell (juce::Image::BitmapData& pixels, const juce::Image::BitmapData& cell, int x, int y)
{
    // Clipping is per pixel, so a cell hanging past the right or bottom edge is drawn in part;
    // `drawColumns` relies on this for its extra trailing column.
    for (int dy = 0; dy < 3; ++dy)
    {
        const auto py = y + dy;
        if (py < 0 || py >= pixels.height)
            continue;
        for (int dx = 0; dx < 3; ++dx)
        {
            const auto px = x + dx;
            if (px < 0 || px >= pixels.width)
                continue;
            auto* target = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (px, py));
            *target = *reinterpret_cast<const juce::PixelARGB*> (cell.getPixelPointer (dx, dy));
        }
    }
}

/** Fills the columns [x, x + width) of the picture with the background. */
void fillBackground (juce::Image::BitmapData& pixels, int x, int width)
{
    juce::PixelARGB background (VisualizerColours::background.getPixelARGB());
    for (int py = 0; py < pixels.height; ++py)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (py));
        // No bounds check here: callers pass ranges that lie inside the picture's width.
        std::fill (row + x, row + x + width, background);
    }
}
} // namespace

void TransientVisualizer::RenderThread::run()
{
    owner.renderLoop();
}

void TransientVisualizer::renderLoop()
{
    while (!renderThread.threadShouldExit())
    {
        {
            std::unique_lock<std::mutex> lock (wakeLock);
            // The predicate guards against spurious wakeups, and clearing the flag under the lock
            // means a wake that arrives during a pass causes one more pass afterwards.
            wakeCondition.wait (lock, [this] { return wakeFlag.load(); });
            wakeFlag = false;
        }
        // Checked again after waking so that a wake that came with an exit request returns without
        // drawing.
        if (renderThread.threadShouldExit())
            return;
        renderPass();
    }
}

bool TransientVisualizer::shouldExit() const
{
    return renderThread.threadShouldExit();
}

void TransientVisualizer::buildDotSprites()
{
    for (size_t k = 0; k < bodySprites.size(); ++k)
    {
        // Slots 0–2 take the lane colours and slot 3 the greyed ones.
        const auto body = k == kGreyedSprite ? VisualizerColours::greyed : kLaneColours[k];
        const auto top = k == kGreyedSprite ? VisualizerColours::greyedTop : VisualizerColours::topDot[k];
        // The background is filled first so the corners outside the rounded dot are opaque
        // background: `blitCell` copies pixels without blending.
        for (auto* sprite : {&bodySprites[k], &topSprites[k]})
        {
            *sprite = juce::Image (juce::Image::ARGB, 3, 3, false, juce::SoftwareImageType());
            juce::Graphics g (*sprite);
            g.fillAll (VisualizerColours::background);
            g.setColour (body);
            g.fillRoundedRectangle (0.5f, 0.5f, 2.0f, 2.0f, 0.6f);
            if (sprite == &topSprites[k])
            {
                g.setColour (top);
                g.fillRoundedRectangle (0.5f, 0.5f, 2.0f, 2.0f, 0.6f);
            }
        }
    }
}

//==============================================================================
bool TransientVisualizer::renderPass()
{
    if (stopped || view.isBeingDestroyed())
        return false;

    // `exchange` clears the request as it reads it, so a request made while the zoom runs is kept
    // for the next pass.
    if (zoomRecomputeRequested.exchange (false))
        runAdaptiveZoom();
    if (shouldExit())
        return false;

    if (scrollResetRequested.exchange (false))
        sampleCarry = columnCarry = 0.0f;

    // The two snapshots alternate between passes.
    auto& snapshot = takeSnapshot();
    if (snapshot.width < 1 || snapshot.height < 1 || shouldExit())
        return false;

    bool frameMade = false;
    {
        const std::lock_guard<std::mutex> lock (imageLock);
        if (!currentImage.isValid() || !spareImage.isValid())
            return false;

        // Resized between the snapshot and now: this snapshot no longer fits, redraw at the new size.
        if (currentImage.getWidth() != snapshot.width || currentImage.getHeight() != snapshot.height)
        {
            fullRedrawRequested = true;
            frameRequested = true;
            return false;
        }

        const auto width = snapshot.width, height = snapshot.height;
        // A full redraw draws every column into the spare image from x = 0 and restarts both
        // carries.
        if (snapshot.fullRedraw)
        {
            juce::Image::BitmapData pixels (spareImage, juce::Image::BitmapData::readWrite);
            fillBackground (pixels, 0, width);
            drawColumns (pixels, snapshot, 0, width);
            std::swap (currentImage, spareImage);
            sampleCarry = columnCarry = 0.0f;
            frameMade = true;
        }
        else if (snapshot.newPixels > 0)
        {
            // Pixels add up until they fill whole 3-pixel columns; e.g. carry 0 and 5 new pixels
            // give c = 1, a shift of 3 and a carry of 2, and 1 more pixel next pass brings the
            // carry to 3, giving another shift of 3.
            columnCarry += (float)snapshot.newPixels;
            const auto c = (int)(columnCarry / 3.0f);
            if (c > 0)
            {
                auto shift = 3 * c;
                columnCarry -= (float)shift;
                // The carry is reduced by the full shift before clamping, so a scroll wider than
                // the picture drops the excess instead of keeping it.
                shift = std::min (shift, width);
                {
                    const juce::Image::BitmapData source (currentImage, juce::Image::BitmapData::readOnly);
                    juce::Image::BitmapData pixels (spareImage, juce::Image::BitmapData::readWrite);
                    // Each row is moved left by `shift` pixels, then the freed strip at the right
                    // edge is cleared and filled with the new columns.
                    for (int y = 0; y < height; ++y)
                        std::memcpy (pixels.getLinePointer (y), source.getPixelPointer (shift, y),
                                     (size_t)(width - shift) * (size_t)pixels.pixelStride);
                    fillBackground (pixels, width - shift, shift);
                    drawColumns (pixels, snapshot, width - shift, shift);
                }
                std::swap (currentImage, spareImage);
                shiftedPixels += shift;
                frameMade = true;
            }
        }

        // Published while `imageLock` is still held, so `currentImage` cannot be swapped by
        // another pass in the meantime.
        if (frameMade)
            publishFrame (width, height);
    }

    // The repaint request is made after the lock is released.
    if (frameMade)
        triggerAsyncUpdate();
    return frameMade;
}

void TransientVisualizer::publishFrame (int width, int height)
{
    auto shown = currentImage;
    const auto scale = paintScale.load();
    // A scale just above 1 is treated as 1, so the unscaled image is shown without resampling.
    if (scale > 1.001f)
    {
        const auto targetWidth = juce::roundToInt ((float)width * scale);
        const auto targetHeight = juce::roundToInt ((float)height * scale);
        // Two scaled images alternate, so the one published last time is not redrawn now; e.g.
        // scale 2 on a 300 × 90 picture gives a 600 × 180 target.
        auto& target = scaledImages[(size_t)scaledIndex];
        if (!target.isValid() || target.getWidth() != targetWidth || target.getHeight() != targetHeight)
            target =
                juce::Image (juce::Image::RGB, targetWidth, targetHeight, true, juce::SoftwareImageType());
        {
            juce::Graphics g (target);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (currentImage,
                                    juce::AffineTransform::scale ((float)targetWidth / (float)width,
                                                                  (float)targetHeight / (float)height));
        }
        scaledIndex ^= 1;
        shown = target;
    }
    const std::lock_guard<std::mutex> lock (frontLock);
    frontImage = shown;
}

void TransientVisualizer::setColumnHookForTest (std::function<void()> hook)
{
    const std::lock_guard<std::mutex> lock (imageLock);
    columnHookForTest = std::move (hook);
}

void TransientVisualizer::handleAsyncUpdate()
{
    // Runs on the message thread through JUCE's async updater, and stays silent once `stopped` is
    // set.
    if (!stopped)
        repaint();
}

//==============================================================================
void TransientVisualizer::runAdaptiveZoom()
{
    // The generation is read before the work so that a range chosen by the user while the zoom
    // computes can be detected afterwards.
    int generation = 0;
    {
        const std::lock_guard<std::mutex> lock (rangeLock);
        generation = rangeGeneration;
    }
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        if (levelCount <= 0)
            return;
        const auto size = (int)levelHistory.size();
        levelScratch.resize ((size_t)levelCount);
        // Copies the newest `levelCount` levels, oldest first; e.g. size 8, write position 2,
        // count 3 reads slots 7, 0, 1.
        for (int i = 0; i < levelCount; ++i)
            levelScratch[(size_t)i] = levelHistory[(size_t)((levelWritePos - levelCount + i + size) % size)];
    }
    if (shouldExit())
        return;

    const auto next = AmplitudeRange::adaptiveStep (levelScratch, {workingBottom.load(), workingTop.load()});

    // A fixed range the user chose while this ran wins: publish only over the zoom's own range.
    const std::lock_guard<std::mutex> lock (rangeLock);
    // Also skipped when the zoom was switched off during the computation.
    if (generation != rangeGeneration || !zoomActive)
        return;
    workingBottom = next.bottom;
    workingTop = next.top;
    rangeBottomDb = next.bottom;
    rangeTopDb = next.top;
}

VisualizerSnapshot& TransientVisualizer::takeSnapshot()
{
    const auto index = snapshotIndex.load();
    auto& s = snapshots[(size_t)index];
    // The index flips, so the next call fills the other snapshot.
    snapshotIndex = index ^ 1;

    {
        const std::lock_guard<std::mutex> lock (imageLock);
        s.width = currentImage.isValid() ? currentImage.getWidth() : 0;
        s.height = currentImage.isValid() ? currentImage.getHeight() : 0;
    }

    auto rate = usableSampleRate (view.getSampleRate());
    if (rate <= 0.0)
        rate = 44100.0;
    // Samples per pixel spread the history evenly across the width, at least 1; e.g. if rate ×
    // `kHistorySeconds` is 96000 and the width is 600, each pixel covers 160 samples.
    s.samplesPerPixel = std::max (1, (int)(rate * kHistorySeconds) / std::max (s.width, 1));
    lastSamplesPerPixel = s.samplesPerPixel;

    // After `kIdlePassesBeforeRedraw` passes in a row with no new samples, a full redraw is
    // requested and both carries restart.
    const auto n = pendingSamples.exchange (0);
    if (n > 0)
        idleFrames = 0;
    else if (++idleFrames == kIdlePassesBeforeRedraw)
    {
        idleFrames = 0;
        fullRedrawRequested = true;
        sampleCarry = columnCarry = 0.0f;
    }

    sampleCarry += (float)n;
    // Leftover samples carry over; e.g. 160 samples per pixel, carry 0 and 400 new samples give k
    // = 2 with 80 carried.
    const auto k = (int)std::floor (sampleCarry / (float)s.samplesPerPixel);
    sampleCarry -= (float)k * (float)s.samplesPerPixel;
    // `newPixels` is clamped to the width, while `advancedPixels` counts the full k.
    s.newPixels = std::min (k, s.width);
    advancedPixels += k;

    // A full redraw is only claimed when the picture has a size, so the request stays pending
    // otherwise.
    s.fullRedraw = s.width >= 1 && s.height >= 1 && fullRedrawRequested.exchange (false);

    // Only the samples the pass draws are copied: all of them for a full redraw, the newest
    // shift × samplesPerPixel for a scroll by `shift` pixels, none for a pass that draws nothing.
    int64_t needed = 0;
    if (s.fullRedraw)
        needed = std::numeric_limits<int>::max();
    else if (s.newPixels > 0)
    {
        // Repeats the shift that `renderPass` will compute, using `columnCarry` before that pass
        // adds `newPixels` to it.
        const auto shift = std::min (3 * (int)((columnCarry + (float)s.newPixels) / 3.0f), s.width);
        needed = (int64_t)shift * s.samplesPerPixel;
    }

    const std::lock_guard<std::mutex> lock (historyLock);
    s.length = historyCount;
    // The copy can never exceed the samples held, and `firstIndex` records where the copied tail
    // begins in the history.
    const auto count = (int)std::min<int64_t> (needed, historyCount);
    s.firstIndex = historyCount - count;
    s.samples.resize ((size_t)count);
    s.hardFlags.resize ((size_t)count);
    s.softFlags.resize ((size_t)count);
    if (historyLength > 0)
    {
        // The newest `count` samples end at the write position; the loop copies them in at most
        // two pieces when they wrap around the ring.
        auto read = (historyWritePos + historyLength - count) % historyLength;
        auto done = 0;
        while (done < count)
        {
            const auto piece = std::min (count - done, historyLength - read);
            std::copy_n (historySamples.begin() + read, piece, s.samples.begin() + done);
            std::copy_n (historyHard.begin() + read, piece, s.hardFlags.begin() + done);
            std::copy_n (historySoft.begin() + read, piece, s.softFlags.begin() + done);
            done += piece;
            read = 0;
        }
    }
    return s;
}

void TransientVisualizer::drawColumns (juce::Image::BitmapData& pixels, const VisualizerSnapshot& s, int x0,
                                       int width)
{
    if (shouldExit())
        return;

    const auto bottom = rangeBottomDb.load(), top = rangeTopDb.load();
    const auto span = top - bottom;
    const auto rows = s.height / 3;
    const auto columns = width / 3;
    const auto len = s.length;
    const auto spp = s.samplesPerPixel;
    const auto h = (float)s.height;
    // Long columns are sampled sparsely: up to 100 samples per pixel every sample is read, above
    // that every spp / 50th, between 1 and 16; e.g. 400 gives a stride of 8.
    const auto stride = spp <= 100 ? 1 : juce::jlimit (1, 16, spp / 50);

    columnLevels.clear();
    columnHard.clear();
    columnSoft.clear();

    // The `<=` draws one column more than fit in `width`; `blitCell` clips whatever falls outside
    // the picture.
    for (int i = 0; i <= columns; ++i)
    {
        if (shouldExit())
            return;
        if (columnHookForTest)
            columnHookForTest();

        // Maps column i to the sample window ending at `right`, with the picture's right edge at
        // `len`; e.g. width 600, x0 597, i 0 gives right = len and left = len − 3 × spp.
        auto right = std::clamp (len + (3 * i + x0 + 3 - s.width) * spp, 0, len);
        auto left = std::clamp (right - 3 * spp, 0, len);
        if (left >= right)
        {
            // An empty window falls back to the last sample; with an empty history both ends are 0
            // and the column stays silent.
            left = std::max (len, 1) - 1;
            right = len;
        }

        float peak = 0.0f;
        bool hard = false, soft = false;
        // Starts at `firstIndex` because only the copied tail is available.
        for (int p = std::max (left, s.firstIndex); p < right; p += stride)
        {
            const auto local = (size_t)(p - s.firstIndex);
            if (local >= s.samples.size())
                break;
            const auto magnitude = std::abs (s.samples[local]);
            if (magnitude > peak)
                peak = magnitude;
            hard = hard || s.hardFlags[local] != 0;
            soft = soft || s.softFlags[local] != 0;
        }

        // Clamped as a float first: input gain can push a peak far above full scale, and an
        // infinite one must not reach the integer conversion.
        const auto entry = (int)(std::clamp (peak, 0.00001f, 1.0f) * 1023.0f);
        // Peaks are looked up in a 1024-entry table; e.g. a peak of 0.5 gives entry 511.
        const auto dB = ampToDb[(size_t)juce::jlimit (0, 1023, entry)];
        // `top` maps to y = 0 and `bottom` to y = h; with no positive span y is h, which puts the
        // top dot at row `rows`, so nothing is drawn.
        const auto y = span > 0.0f ? h - (std::clamp (dB, bottom, top) - bottom) / span * h : h;
        columnLevels.push_back (y);
        columnHard.push_back (hard);
        columnSoft.push_back (soft);
    }

    // Without a state manager every parameter reads as 1.0.
    const auto value = [this] (ParameterIndex index)
    { return stateManager != nullptr ? stateManager->param_values[index]->load() : 1.0f; };
    const ParameterIndex mutes[] = {pidx::lane (1, pidx::LANE_MUTE), pidx::lane (2, pidx::LANE_MUTE),
                                    pidx::lane (3, pidx::LANE_MUTE)};
    const ParameterIndex solos[] = {pidx::lane (1, pidx::LANE_SOLO), pidx::lane (2, pidx::LANE_SOLO),
                                    pidx::lane (3, pidx::LANE_SOLO)};
    bool anySolo = false;
    for (auto index : solos)
        anySolo = anySolo || (stateManager != nullptr && value (index) > 0.5f);
    std::array<bool, 3> greyed{};
    // A lane is greyed when its mute value is below 0.5, or when some lane is soloed and this one
    // is not.
    for (size_t lane = 0; lane < 3; ++lane)
        greyed[lane] = (stateManager != nullptr && value (mutes[lane]) < 0.5f) ||
                       (anySolo && !(value (solos[lane]) > 0.5f));

    // Bitmap access to the sprites is opened once for the whole loop, not per cell.
    std::array<juce::Image::BitmapData, 4> bodies{{{bodySprites[0], juce::Image::BitmapData::readOnly},
                                                   {bodySprites[1], juce::Image::BitmapData::readOnly},
                                                   {bodySprites[2], juce::Image::BitmapData::readOnly},
                                                   {bodySprites[3], juce::Image::BitmapData::readOnly}}};
    std::array<juce::Image::BitmapData, 4> tops{{{topSprites[0], juce::Image::BitmapData::readOnly},
                                                 {topSprites[1], juce::Image::BitmapData::readOnly},
                                                 {topSprites[2], juce::Image::BitmapData::readOnly},
                                                 {topSprites[3], juce::Image::BitmapData::readOnly}}};

    for (size_t j = 0; j < columnLevels.size(); ++j)
    {
        // Hard flags take precedence over soft ones; columns with neither use lane 2.
        const auto lane = columnHard[j] ? 0u : (columnSoft[j] ? 1u : 2u);
        const auto sprite = greyed[lane] ? kGreyedSprite : lane;
        // k is the row of the top dot; the body fills from that row down to the bottom and the top
        // sprite is drawn over row k.
        const auto k = (int)(columnLevels[j] / 3.0f);
        if (k >= rows)
            continue;
        const auto x = x0 + 3 * (int)j;
        for (int r = std::max (k, 0); r < rows; ++r)
            blitCell (pixels, bodies[sprite], x, 3 * r);
        if (k >= 0)
            blitCell (pixels, tops[sprite], x, 3 * k);
    }
}
