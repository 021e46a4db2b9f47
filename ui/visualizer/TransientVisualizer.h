#pragma once

#include "plugin/EditorView.h"
#include "ui/visualizer/AmplitudeRange.h"
#include "ui/visualizer/VisualizerSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class StateManager;
class SettingsButton;
class VisualizerSettingsPopup;
class AmpRangePopup;
class SCButton;
class SidechainSettingsPopup;

/** The editor's live picture of the detection result: the last three seconds of the processor's
    visualizer samples scrolling right to left, one 3-pixel column per slice coloured by lane, with
    the two draggable threshold lines, the amplitude scale and three popups.

    The message thread pumps the processor's queue into a history once per display refresh
    (TransientVisualizer.cpp), the "VizRender" thread turns the history into an image
    (TransientVisualizerRender.cpp), and the message thread paints that image with the lines and the
    scale and handles the mouse (TransientVisualizerPaint.cpp). */
class TransientVisualizer : public juce::SettableTooltipClient,
                            public juce::Component,
                            public juce::Timer,
                            public juce::AsyncUpdater
{
public:
    /** Threads and pacing are started unless `startThreads` is false; then nothing runs by itself and
        a test drives `pumpFrame` and `renderPass` by hand. */
    TransientVisualizer (StateManager* manager, const EditorView& view, bool startThreads = true);
    ~TransientVisualizer() override;

    /** Called with true when threshold 1's line is grabbed, false for threshold 2's. */
    std::function<void (bool)> onThresholdGrabbed;
    std::function<void()> onSettingsPopupOpened;
    std::function<void()> onSidechainPopupOpened;
    std::function<void()> onAmpRangePopupOpened;

    /** Stops the pump, the pacing, the children's timers and the render thread, and ends an open
        threshold drag; nothing runs afterwards. Safe to call more than once. */
    void shutdown();

    /** Moves the processor's new samples into the history, re-reads thresholds and amplitude range
        and wakes the render thread; once per display refresh. */
    void pumpFrame();

    /** One pass of the render thread: snapshot, scroll or full redraw, publication. Returns whether
        a frame was made. Runs on the render thread, or on the caller's thread when the threads were
        not started. */
    bool renderPass();

    /** Repaints the bands, handles and labels of both threshold lines at their current rows. */
    void repaintThresholdLines();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    /** The children the editor hides directly. */
    VisualizerSettingsPopup* getSettingsPopup() const noexcept { return settingsPopup.get(); }
    AmpRangePopup* getAmpRangePopup() const noexcept { return ampRangePopup.get(); }
    SidechainSettingsPopup* getSidechainPopup() const noexcept { return sidechainPopup.get(); }
    SettingsButton* getSettingsButton() const noexcept { return settingsButton.get(); }
    SCButton* getSCButton() const noexcept { return scButton.get(); }

    //==============================================================================
    // Read-outs for tests and the snapshot tool.
    /** The displayed range and the range the adaptive zoom eases from. */
    AmplitudeRange::Range getDisplayedRange() const noexcept
    {
        return {rangeBottomDb.load(), rangeTopDb.load()};
    }
    AmplitudeRange::Range getWorkingRange() const noexcept
    {
        return {workingBottom.load(), workingTop.load()};
    }
    float getThresholdADb() const noexcept { return thresholdADb.load(); }
    float getThresholdBDb() const noexcept { return thresholdBDb.load(); }
    float getScaleScope() const noexcept { return scaleScope.load(); }

    /** The history in time order (a copy taken under its lock). */
    std::vector<float> copyHistorySamples() const;
    int getHistoryLength() const;
    int getLevelHistoryLength() const;
    /** The level history's valid entries, oldest first. */
    std::vector<float> copyLevelHistory() const;

    /** A copy of the last finished picture and of the image paint shows. */
    juce::Image copyCurrentImage() const;
    juce::Image copyFrontImage() const;

    /** Sets the physical pixel scale as a paint would. */
    void setPaintScaleForTest (float scale) noexcept { paintScale = scale; }

    /** Runs on the render thread before each column a pass draws, with the image lock held, so that
        a test can hold a frame in progress. */
    void setColumnHookForTest (std::function<void()> hook);

    /** The scroll state of the render thread; read only while it is not running. */
    int getSamplesPerPixel() const noexcept { return lastSamplesPerPixel; }
    float getSampleCarry() const noexcept { return sampleCarry; }
    float getColumnCarry() const noexcept { return columnCarry; }
    /** Pixels the picture advanced and moved since construction, counted by the render passes. */
    int64_t getAdvancedPixels() const noexcept { return advancedPixels; }
    int64_t getShiftedPixels() const noexcept { return shiftedPixels; }

    bool isDragging() const noexcept { return dragging; }
    bool isStopped() const noexcept { return stopped.load(); }
    bool isRenderThreadRunning() const { return renderThread.isThreadRunning(); }

    /** Width of the scale strip on the left edge that opens the amplitude-range popup. */
    static constexpr int kScaleStripWidth = 55;
    /** Seconds shown across the width. */
    static constexpr double kHistorySeconds = 3.0;
    /** History samples per level-history entry. */
    static constexpr int kLevelDecimation = 64;
    /** Quiet passes after which the picture is redrawn in full. */
    static constexpr int kIdlePassesBeforeRedraw = 120;
    /** The sample rate beyond which nothing is sized further. */
    static constexpr double kMaxSampleRate = 768000.0;

    /** The sample rate the visualizer sizes itself by: non-finite or non-positive reads as 0
        (unprepared), anything beyond kMaxSampleRate as kMaxSampleRate. */
    static double usableSampleRate (double rate) noexcept;
    /** max(4096, 3 s of samples). */
    static int historyLengthFor (double rate) noexcept;
    /** max(1024, rate / 8). */
    static int levelHistoryLengthFor (double rate) noexcept;

private:
    class RenderThread : public juce::Thread
    {
    public:
        explicit RenderThread (TransientVisualizer& o) : juce::Thread ("VizRender"), owner (o) {}
        void run() override;

    private:
        TransientVisualizer& owner;
    };

    //==============================================================================
    // Lifecycle and pump (TransientVisualizer.cpp)
    void prefillHistory();
    void createChildren();
    void stopActivity();
    void stopRenderThread();
    void writeBatch (size_t count);
    void updateAmplitudeRange();
    void publishFixedRange (float scopeValue);
    void wakeRenderThread();
    void showOnly (juce::Component* popup);
    float parameterValue (size_t index) const;

    //==============================================================================
    // Rendering (TransientVisualizerRender.cpp)
    void renderLoop();
    bool shouldExit() const;
    void runAdaptiveZoom();
    VisualizerSnapshot& takeSnapshot();
    void drawColumns (juce::Image::BitmapData& pixels, const VisualizerSnapshot& s, int x0, int width);
    void publishFrame (int width, int height);
    void buildDotSprites();

    //==============================================================================
    // Painting and interaction (TransientVisualizerPaint.cpp)
    AmplitudeRange::Range shownRange() const noexcept { return {rangeBottomDb.load(), rangeTopDb.load()}; }
    int lineRow (float v) const noexcept;
    int grabbedLineAt (float y, float aDb, float bDb) const noexcept;
    void paintHandle (juce::Graphics& g, juce::Colour c, float x, float y) const;
    void updateScaleImage (float scale);
    void openAmpRangePopup (juce::Point<int> at);
    void grabLine (int line);
    void endDrag();

    //==============================================================================
    StateManager* stateManager = nullptr;
    EditorView view;
    std::atomic<bool> stopped{false};

    std::array<VisualizerSnapshot, 2> snapshots;
    std::atomic<int> snapshotIndex{0};

    mutable std::mutex historyLock;
    std::vector<float> historySamples;
    std::vector<uint8_t> historyHard, historySoft;
    int historyWritePos = 0, historyCount = 0, historyLength = 0;
    std::vector<float> levelHistory;
    int levelWritePos = 0, levelCount = 0, levelDecimation = 0;
    std::array<float, 1024> ampToDb{};

    std::atomic<float> thresholdADb{-20.0f}, thresholdBDb{-40.0f};
    std::atomic<float> rangeBottomDb{-70.0f}, rangeTopDb{6.0f};
    std::atomic<float> workingBottom{-70.0f}, workingTop{6.0f};
    /** Guards publishing a range: a fixed range chosen by the pump bumps the generation, and the
        adaptive zoom publishes only when the generation it started from is still current and the
        zoom still on. Never held with another lock. */
    std::mutex rangeLock;
    int rangeGeneration = 0;
    std::atomic<bool> zoomActive{false};
    bool adaptiveZoomOn = false;
    float amplitudeScope = 5.0f;
    std::atomic<float> scaleScope{5.0f};
    int fixedRangePumps = 0, zoomPumps = 0;

    std::atomic<bool> frameRequested{true}, fullRedrawRequested{false}, scrollResetRequested{false},
        zoomRecomputeRequested{false};
    std::atomic<int> pendingSamples{0};

    std::mutex wakeLock;
    std::condition_variable wakeCondition;
    std::atomic<bool> wakeFlag{false};
    RenderThread renderThread{*this};

    std::unique_ptr<juce::VBlankAttachment> vblank;
    double lastVBlankMs = 0.0;

    mutable std::mutex imageLock;
    juce::Image currentImage, spareImage;
    std::array<juce::Image, 2> scaledImages;
    int scaledIndex = 0;
    std::atomic<float> paintScale{0.0f};
    mutable std::mutex frontLock;
    juce::Image frontImage;

    float sampleCarry = 0.0f, columnCarry = 0.0f;
    int idleFrames = 0;
    int lastSamplesPerPixel = 1;
    int64_t advancedPixels = 0, shiftedPixels = 0;
    std::vector<float> columnLevels;
    std::vector<bool> columnHard, columnSoft;
    std::vector<float> levelScratch;
    std::function<void()> columnHookForTest;

    /** Pre-drawn 3 × 3 cells of one dot over the background: per colour (lanes 1–3, greyed) the
        body dot, and the top dot drawn over it. */
    std::array<juce::Image, 4> bodySprites, topSprites;

    std::vector<float> popSamples;
    std::vector<bool> popHard, popSoft;

    uint8_t grabbedLine = 0;
    bool dragging = false;
    /** A press on both lines drawn on one row grabs neither yet: the first drag up takes threshold 1,
        the first drag down threshold 2, so that neither can hold the other in place. */
    bool lineUndecided = false;
    /** The pointer's row at the press or the last drag step: which way the drag goes. */
    int lastPointerY = 0;

    bool scaleHover = false;
    juce::Image scaleImage;
    struct ScaleKey
    {
        float bottom = -999.0f, top = -999.0f, scope = -1.0f;
        bool hover = false;
        int width = 0, height = 0;
        float scale = 0.0f;
        bool operator== (const ScaleKey& o) const noexcept
        {
            return bottom == o.bottom && top == o.top && scope == o.scope && hover == o.hover &&
                   width == o.width && height == o.height && scale == o.scale;
        }
    } scaleKey;

    std::unique_ptr<SettingsButton> settingsButton;
    std::unique_ptr<VisualizerSettingsPopup> settingsPopup;
    std::unique_ptr<AmpRangePopup> ampRangePopup;
    std::unique_ptr<SCButton> scButton;
    std::unique_ptr<SidechainSettingsPopup> sidechainPopup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransientVisualizer)
};
