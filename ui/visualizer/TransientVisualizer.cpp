/*
 * Runs the message-thread side of the visualizer. Construction sizes a ring history from the
 * sample rate and pre-fills it from the processor's kept copy. Each pump comes from the display
 * refresh, or from the 16 ms timer once no refresh has come for 100 ms. A pump re-reads the
 * thresholds, drains the queued samples into the sample and level histories under historyLock,
 * settles the amplitude range and wakes the render thread. Shutdown stops the pacing and the
 * children before the render thread is signalled and joined. The copy functions give lock-guarded
 * snapshots of that shared state.
 */
#include "ui/visualizer/TransientVisualizer.h"

#include "params/ParameterIndex.h"
#include "state/StateManager.h"
#include "ui/visualizer/AmpRangePopup.h"
#include "ui/visualizer/SidechainSettings.h"
#include "ui/visualizer/VisualizerSettingsPopup.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kFallbackTimerMs = 16;
constexpr double kVBlankSilenceMs = 100.0;
// At a 60 Hz refresh, the fixed scope is re-read about four times a second and an adaptive-zoom
// recompute is requested fifteen times a second.
constexpr int kPumpsPerRangeRead = 15;
constexpr int kPumpsPerZoomRequest = 4;
} // namespace

// Examples: NaN or −1 gives 0, 48000 stays 48000, and 1 000 000 is capped at 768000.
double TransientVisualizer::usableSampleRate (double rate) noexcept
{
    if (!std::isfinite (rate) || rate <= 0.0)
        return 0.0;
    return std::min (rate, kMaxSampleRate);
}

// At 48 kHz this gives 3 × 48000 = 144000 samples. An unprepared rate of 0 falls back to the 4096
// floor. The cap gives at most 2 304 000.
int TransientVisualizer::historyLengthFor (double rate) noexcept
{
    rate = usableSampleRate (rate);
    return std::max (4096, (int)(kHistorySeconds * rate));
}

// Each entry stands for kLevelDecimation (64) samples, so rate / 8 entries span eight seconds of
// audio. At 48 kHz that is 6000 entries, and at rate 0 it is the 1024 floor.
int TransientVisualizer::levelHistoryLengthFor (double rate) noexcept
{
    rate = usableSampleRate (rate);
    return std::max (1024, (int)(rate * 0.125));
}

TransientVisualizer::TransientVisualizer (StateManager* manager, const EditorView& editorView,
                                          bool startThreads)
    : stateManager (manager), view (editorView)
{
    setOpaque (true);

    // The three history vectors must have their full length before prefillHistory copies into them
    // from index 0.
    historyLength = historyLengthFor (view.getSampleRate());
    historySamples.assign ((size_t)historyLength, 0.0f);
    historyHard.assign ((size_t)historyLength, 0);
    historySoft.assign ((size_t)historyLength, 0);
    prefillHistory();

    // Entry i stands for linear level i / 1023. Entry 0 is floored at 0.00001, which gives −100
    // dB, and entry 1023 gives 0 dB.
    for (size_t i = 0; i < ampToDb.size(); ++i)
        ampToDb[i] = 20.0f * std::log10 (std::max ((float)i / 1023.0f, 0.00001f));

    // These are the starting values. Later pumps replace a threshold only when the parameter moved
    // by more than 0.1 dB.
    thresholdADb = parameterValue (pidx::TD_THRESHOLD_A);
    thresholdBDb = parameterValue (pidx::TD_THRESHOLD_B);
    adaptiveZoomOn = parameterValue (pidx::TD_ADAPTIVE_ZOOM) >= 0.5f;
    zoomActive = adaptiveZoomOn;
    amplitudeScope = parameterValue (pidx::TD_AMPLITUDE_SCOPE);
    scaleScope = amplitudeScope;
    // With the zoom off, the fixed range is published now, so the first frame already uses the
    // stored scope.
    if (!adaptiveZoomOn)
        publishFixedRange (amplitudeScope);

    // The sprites are built before the render thread is started below.
    buildDotSprites();

    if (startThreads)
    {
        renderThread.startThread (juce::Thread::Priority::low);
        // The callback stamps the refresh time before pumping. The fallback timer reads that stamp
        // to tell whether refreshes are still arriving.
        vblank = std::make_unique<juce::VBlankAttachment> (this,
                                                           [this]
                                                           {
                                                               lastVBlankMs =
                                                                   juce::Time::getMillisecondCounterHiRes();
                                                               pumpFrame();
                                                           });
        // The timer always runs but pumps only during refresh silence, so both paths never pump on
        // the same frame.
        startTimer (kFallbackTimerMs);
    }

    createChildren();
}

TransientVisualizer::~TransientVisualizer()
{
    // The pump and the pacing stop first, so nothing wakes or feeds the render thread while it is
    // being joined.
    stopActivity();
    if (renderThread.isThreadRunning())
        stopRenderThread();
}

// With no state manager every parameter reads 0. A non-finite stored value reads as that
// parameter's default.
float TransientVisualizer::parameterValue (size_t index) const
{
    if (stateManager == nullptr)
        return 0.0f;
    const auto value = stateManager->param_values[index]->load();
    return std::isfinite (value) ? value : param_defaults[index];
}

void TransientVisualizer::prefillHistory()
{
    // What queued up while no editor was open is older than the history's copy: drop it, so the
    // first pumps do not append stale audio after the pre-filled picture.
    view.popVisualizerSamples (popSamples, popHard, popSoft);

    // Every level entry starts at the −70 dB floor, so unwritten entries look silent.
    levelHistory.assign ((size_t)levelHistoryLengthFor (view.getSampleRate()), -70.0f);
    TransientSampleBuffers copy;
    // Without a kept copy, the history stays all zeros with a count of 0.
    if (!view.readVisualizerHistory (copy, historyLength))
        return;

    // Only the newest samples fit. Example: a copy of 200000 samples into a 144000 history gives
    // an offset of 56000, and indices 56000 … 199999 land at 0 … 143999.
    const auto n = std::min ((int)copy.samples.size(), historyLength);
    const auto offset = copy.samples.size() - (size_t)n;
    std::copy (copy.samples.begin() + (std::ptrdiff_t)offset, copy.samples.end(), historySamples.begin());
    for (int i = 0; i < n; ++i)
    {
        historyHard[(size_t)i] = copy.hardFlags[offset + (size_t)i] != 0 ? 1 : 0;
        historySoft[(size_t)i] = copy.softFlags[offset + (size_t)i] != 0 ? 1 : 0;
    }
    // A completely full copy wraps the write position to 0, which is the oldest entry.
    historyWritePos = n % historyLength;
    historyCount = n;

    // The level history is rebuilt from the kept samples with the same every-64th-sample
    // decimation that writeBatch uses. The decimation counter carries over into later batches.
    for (int i = 0; i < n; ++i)
        if (++levelDecimation == kLevelDecimation)
        {
            levelDecimation = 0;
            levelHistory[(size_t)levelWritePos] = AmplitudeRange::levelDb (historySamples[(size_t)i]);
            levelWritePos = (levelWritePos + 1) % (int)levelHistory.size();
            levelCount = std::min (levelCount + 1, (int)levelHistory.size());
        }
    // A full redraw is requested only when something was copied. An empty history needs no new
    // picture.
    if (n > 0)
        fullRedrawRequested = true;
}

void TransientVisualizer::createChildren()
{
    // The two popups that belong to the buttons are added hidden. Each button toggles its popup,
    // and opening goes through showOnly, so at most one popup is visible.
    settingsButton = std::make_unique<SettingsButton>();
    addAndMakeVisible (*settingsButton);
    settingsPopup = std::make_unique<VisualizerSettingsPopup> (stateManager);
    addChildComponent (*settingsPopup);
    scButton = std::make_unique<SCButton> (stateManager, view);
    addAndMakeVisible (*scButton);
    sidechainPopup = std::make_unique<SidechainSettingsPopup> (stateManager, view);
    addChildComponent (*sidechainPopup);
    ampRangePopup = std::make_unique<AmpRangePopup> (stateManager);
    addChildComponent (*ampRangePopup);

    settingsButton->onClick = [this]
    {
        if (settingsPopup->isVisible())
        {
            settingsPopup->setVisible (false);
            return;
        }
        showOnly (settingsPopup.get());
        if (onSettingsPopupOpened)
            onSettingsPopupOpened();
    };
    scButton->onClick = [this]
    {
        if (sidechainPopup->isVisible())
        {
            sidechainPopup->setVisible (false);
            return;
        }
        showOnly (sidechainPopup.get());
        if (onSidechainPopupOpened)
            onSidechainPopupOpened();
    };
    settingsPopup->onClose = [this] { settingsPopup->setVisible (false); };
    sidechainPopup->onClose = [this] { sidechainPopup->setVisible (false); };
    ampRangePopup->onClose = [this] { ampRangePopup->setVisible (false); };
}

void TransientVisualizer::showOnly (juce::Component* popup)
{
    // Every popup except the requested one is hidden. toFront(false) raises the popup without
    // taking keyboard focus.
    for (juce::Component* other :
         {(juce::Component*)ampRangePopup.get(), (juce::Component*)settingsPopup.get(),
          (juce::Component*)sidechainPopup.get()})
        if (other != popup)
            other->setVisible (false);
    popup->setVisible (true);
    popup->toFront (false);
}

//==============================================================================
void TransientVisualizer::stopActivity()
{
    // The stopped flag is set first, so a pump that is already queued returns at once. endDrag
    // closes a host gesture that a press left open.
    stopped = true;
    cancelPendingUpdate();
    vblank.reset();
    stopTimer();
    if (sidechainPopup != nullptr)
        sidechainPopup->stop();
    if (scButton != nullptr)
        scButton->stop();
    endDrag();
}

void TransientVisualizer::stopRenderThread()
{
    // The wake comes after the exit signal, so a thread that is blocked on the condition sees the
    // request as soon as it wakes.
    renderThread.signalThreadShouldExit();
    wakeRenderThread();
    // The loop looks for the exit request between passes and before every column, so it ends
    // within one column's work; it is waited for, never killed.
    renderThread.waitForThreadToExit (-1);
}

// Activity stops before the join, so no pump can wake the thread again after it was told to exit.
void TransientVisualizer::shutdown()
{
    stopActivity();
    stopRenderThread();
}

void TransientVisualizer::timerCallback()
{
    // This pumps only when 100 ms or more have passed since the last refresh callback, or when
    // none has ever come.
    if (juce::Time::getMillisecondCounterHiRes() - lastVBlankMs >= kVBlankSilenceMs)
        pumpFrame();
}

void TransientVisualizer::wakeRenderThread()
{
    {
        // The flag is set under the lock, so a waiter that tests it under the same lock cannot
        // miss this notify. The notify happens after the lock is released.
        const std::lock_guard<std::mutex> lock (wakeLock);
        wakeFlag = true;
    }
    wakeCondition.notify_all();
}

//==============================================================================
void TransientVisualizer::pumpFrame()
{
    // The pump does nothing once stopped or while the view reports that it is being destroyed.
    if (stopped || view.isBeingDestroyed())
        return;

    const auto a = parameterValue (pidx::TD_THRESHOLD_A);
    const auto b = parameterValue (pidx::TD_THRESHOLD_B);
    bool moved = false;
    // The 0.1 dB hysteresis keeps small parameter jitter from repainting the lines on every
    // refresh.
    if (std::abs (a - thresholdADb.load()) > 0.1f)
    {
        thresholdADb = a;
        moved = true;
    }
    if (std::abs (b - thresholdBDb.load()) > 0.1f)
    {
        thresholdBDb = b;
        moved = true;
    }
    if (moved)
        repaintThresholdLines();

    if (!stopped && !view.isBeingDestroyed())
    {
        view.popVisualizerSamples (popSamples, popHard, popSoft);
        // Only as many entries as the shortest of the three vectors are taken, so a length
        // mismatch never reads past an end.
        const auto count = std::min ({popSamples.size(), popHard.size(), popSoft.size()});
        if (count > 0)
            writeBatch (count);
        // A frame is requested on every live pump, even one with no new samples.
        frameRequested = true;
    }

    updateAmplitudeRange();

    // exchange clears the request while it is read, so one request wakes the thread once.
    if (frameRequested.exchange (false) || fullRedrawRequested)
        wakeRenderThread();
}

void TransientVisualizer::writeBatch (size_t count)
{
    // The rate is read again for each batch. When it changes, for example from 44.1 kHz (132300)
    // to 48 kHz (144000), the history is cleared and refilled from the new samples.
    const auto rate = view.getSampleRate();
    const auto wantedLength = historyLengthFor (rate);
    const auto wantedLevels = levelHistoryLengthFor (rate);

    const std::lock_guard<std::mutex> lock (historyLock);
    if (wantedLength != historyLength)
    {
        historyLength = wantedLength;
        historySamples.assign ((size_t)historyLength, 0.0f);
        historyHard.assign ((size_t)historyLength, 0);
        historySoft.assign ((size_t)historyLength, 0);
        historyWritePos = historyCount = 0;
    }
    if (wantedLevels != (int)levelHistory.size())
    {
        levelHistory.assign ((size_t)wantedLevels, -70.0f);
        levelWritePos = levelCount = 0;
    }

    // The whole batch counts for the time axis; of a batch longer than the history only its newest
    // samples can still be seen.
    const auto kept = std::min (count, (size_t)historyLength);
    const auto levelSize = (int)levelHistory.size();
    for (size_t i = 0; i < count; ++i)
    {
        const auto sample = popSamples[i];
        // Example: with count 200000 and historyLength 144000, kept is 144000. The first 56000
        // samples skip the history but still feed the level history.
        if (i >= count - kept)
        {
            historySamples[(size_t)historyWritePos] = sample;
            historyHard[(size_t)historyWritePos] = popHard[i] ? 1 : 0;
            historySoft[(size_t)historyWritePos] = popSoft[i] ? 1 : 0;
            if (++historyWritePos == historyLength)
                historyWritePos = 0;
        }
        if (++levelDecimation == kLevelDecimation)
        {
            levelDecimation = 0;
            levelHistory[(size_t)levelWritePos] = AmplitudeRange::levelDb (sample);
            if (++levelWritePos == levelSize)
                levelWritePos = 0;
            levelCount = std::min (levelCount + 1, levelSize);
        }
    }
    historyCount = std::min (historyCount + (int)kept, historyLength);
    // Each batch adds at most INT_MAX / 2, which keeps one huge batch from overflowing the counter
    // in a single step.
    pendingSamples.fetch_add ((int)std::min (count, (size_t)std::numeric_limits<int>::max() / 2));
}

void TransientVisualizer::publishFixedRange (float scopeValue)
{
    // The generation bump under rangeLock makes a zoom result computed from an older generation
    // lose. Setting the working range as well makes a later zoom ease from the fixed range.
    const auto range = AmplitudeRange::fixedRange (scopeValue);
    const std::lock_guard<std::mutex> lock (rangeLock);
    ++rangeGeneration;
    zoomActive = false;
    workingBottom = range.bottom;
    workingTop = range.top;
    rangeBottomDb = range.bottom;
    rangeTopDb = range.top;
}

void TransientVisualizer::updateAmplitudeRange()
{
    // With the zoom on, the pump only requests a recompute on every fourth pump. The range itself
    // is published elsewhere.
    if (parameterValue (pidx::TD_ADAPTIVE_ZOOM) > 0.5f)
    {
        if (++zoomPumps == kPumpsPerZoomRequest)
        {
            zoomPumps = 0;
            zoomRecomputeRequested = true;
        }
        // Switching the zoom on triggers a full redraw, so the old fixed-range picture is
        // replaced.
        if (!adaptiveZoomOn)
        {
            adaptiveZoomOn = true;
            zoomActive = true;
            fullRedrawRequested = true;
        }
        return;
    }

    bool changed = false;
    // Between reads the cached scope is used. Switching off the zoom without a read due therefore
    // publishes the last scope that was read.
    auto value = amplitudeScope;
    if (++fixedRangePumps == kPumpsPerRangeRead)
    {
        fixedRangePumps = 0;
        value = parameterValue (pidx::TD_AMPLITUDE_SCOPE);
        scaleScope = value;
        changed = std::abs (value - amplitudeScope) > 0.01f;
    }

    // A scope that moved by more than 0.01, or the zoom just turning off, publishes a fixed range.
    // Any zoom request still pending is dropped.
    if (changed || adaptiveZoomOn)
    {
        zoomRecomputeRequested = false;
        publishFixedRange (value);
        if (changed)
            amplitudeScope = value;
        adaptiveZoomOn = false;
        fullRedrawRequested = true;
    }
}

//==============================================================================
std::vector<float> TransientVisualizer::copyHistorySamples() const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    std::vector<float> out ((size_t)historyCount);
    // The oldest sample sits historyCount entries behind the write position. Example: length 10,
    // write position 3 and count 10 give a start at index 3.
    auto index = (historyWritePos + historyLength - historyCount) % historyLength;
    for (auto& s : out)
    {
        s = historySamples[(size_t)index];
        index = (index + 1) % historyLength;
    }
    return out;
}

int TransientVisualizer::getHistoryLength() const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    return historyLength;
}

int TransientVisualizer::getLevelHistoryLength() const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    return (int)levelHistory.size();
}

std::vector<float> TransientVisualizer::copyLevelHistory() const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    std::vector<float> out;
    const auto size = (int)levelHistory.size();
    for (int i = 0; i < levelCount; ++i)
        out.push_back (levelHistory[(size_t)((levelWritePos - levelCount + i + size) % size)]);
    return out;
}

juce::Image TransientVisualizer::copyCurrentImage() const
{
    const std::lock_guard<std::mutex> lock (imageLock);
    // The copy is taken under the lock, so the caller's image shares no pixels with the frame the
    // render thread keeps writing.
    return currentImage.createCopy();
}

juce::Image TransientVisualizer::copyFrontImage() const
{
    const std::lock_guard<std::mutex> lock (frontLock);
    return frontImage.createCopy();
}
