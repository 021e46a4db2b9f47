/*
 * Draws a two-channel dot-matrix peak meter from the editor view's output peaks. Levels advance on
 * each vertical blank, or on a 16 ms fallback timer once no blank has come for 100 ms. Each update
 * applies attack, release and a peak hold, and repaints only when a value moved more than 0.005
 * since the last repaint. A table built in the constructor maps linear amplitude to a 0 … 1 bar
 * position, and resized prebakes the unlit dots into an image that paint draws before the lit
 * segments.
 */
#include "ui/visualizer/StereoMeter.h"

#include <cmath>

namespace
{
/** A damaged block (NaN, infinity, negative) must not stick in the ballistics: it reads as silence. */
float sanePeak (float p) noexcept
{
    return std::isfinite (p) && p > 0.0f ? p : 0.0f;
}

const juce::Colour kGreen{0xff66ff44}, kYellow{0xffffff00}, kRed{0xffff0000};
const juce::Colour kUnlitDot{0xff222222}, kBackground{0xff080808}, kFrame{0xff2a2a2a};
const juce::Colour kZeroMarker{0x30ffffff}, kLabel{0xff89ff6f};

constexpr double kDefaultFrameMs = 16.666666;
constexpr double kFallbackAfterMs = 100.0;
constexpr int kFallbackIntervalMs = 16;
constexpr float kHoldMs = 500.0f;
constexpr float kHoldFallPerMs = 0.0012f;
constexpr float kRepaintThreshold = 0.005f;
constexpr float kDotPitch = 3.0f;

double defaultClock()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

StereoMeter::StereoMeter (const EditorView& viewToRead, Clock clockToUse)
    : view (viewToRead), clock (clockToUse ? std::move (clockToUse) : Clock (defaultClock))
{
    setOpaque (true);

    positionTable.resize ((size_t)kTableSize);
    for (int i = 0; i < kTableSize; ++i)
    {
        // Entry i stands for amplitude i / kTableScale. Its position is (dB + 60) / 66, with dB
        // capped at +6 and anything under −60 dB reading 0; full scale (0 dB) lands at 60 / 66 ≈
        // 0.909.
        const double amplitude = i / (double)kTableScale;
        const double dB = amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -1000.0;
        positionTable[(size_t)i] = dB < -60.0 ? 0.0f : (float)((std::min (dB, 6.0) + 60.0) / 66.0);
    }

    vblank = std::make_unique<juce::VBlankAttachment> (this,
                                                       [this]
                                                       {
                                                           // Stamping each blank's time keeps the fallback
                                                           // timer idle while blanks keep arriving.
                                                           lastVBlankMs = clock();
                                                           updateLevels();
                                                       });
    fallbackTimer = std::make_unique<FallbackTimer> (*this);
    fallbackTimer->startTimer (kFallbackIntervalMs);
}

StereoMeter::~StereoMeter()
{
    stop();
}

void StereoMeter::stop()
{
    stopped = true;
    vblank.reset();
    if (fallbackTimer != nullptr)
        fallbackTimer->stopTimer();
}

void StereoMeter::FallbackTimer::timerCallback()
{
    // Only steps in after 100 ms without a blank, so blanks and the timer do not both drive the
    // ballistics.
    if (meter.clock() - meter.lastVBlankMs >= kFallbackAfterMs)
        meter.updateLevels();
}

float StereoMeter::positionOf (float x) const noexcept
{
    if (!(x > 0.0f) || !std::isfinite (x))
        return 0.0f;
    // Clamped as a float first, so that no level can overflow the integer conversion.
    const int entry = (int)std::min (x * kTableScale, (float)(kTableSize - 1));
    // An amplitude below the first table step reads as the bottom of the bar.
    return entry < 1 ? 0.0f : tablePosition (entry);
}

void StereoMeter::updateLevels()
{
    if (stopped || view.isBeingDestroyed())
        return;

    const double now = clock();
    // The first update assumes one 60 Hz frame; later ones use the real gap, limited to 1 … 100 ms
    // so a long stall cannot collapse the smoothing in one step.
    const double dt = lastUpdateMs > 0.0 ? now - lastUpdateMs : kDefaultFrameMs;
    lastUpdateMs = now;
    const float d = (float)juce::jlimit (1.0, 100.0, dt);

    // The rates are per 0.06 × ms, so the ballistics ignore the update rate: at d ≈ 16.7, attack
    // is 0.7 and release 0.92 per frame.
    const float attack = std::pow (0.7f, 0.06f * d);
    const float release = std::pow (0.92f, 0.06f * d);
    const std::array<float, 2> peaks{{sanePeak (view.getOutputPeakL()), sanePeak (view.getOutputPeakR())}};

    for (size_t c = 0; c < 2; ++c)
    {
        const float p = peaks[c];
        // A rising level closes 30% of the gap to the peak per 60 Hz frame; a falling level
        // shrinks by release each step and never quite reaches zero.
        level[c] = level[c] < p ? p + (level[c] - p) * attack : level[c] * release;

        // A peak at or above the hold resets the 500 ms hold time. After the hold time runs out,
        // the hold falls 0.0012 per ms in linear amplitude, so a hold of 1.0 reaches 0 in about
        // 833 ms.
        if (p >= peakHold[c])
        {
            peakHold[c] = p;
            holdTimeMs[c] = kHoldMs;
        }
        else if (holdTimeMs[c] > 0.0f)
        {
            holdTimeMs[c] -= d;
        }
        else
        {
            peakHold[c] = std::max (peakHold[c] - kHoldFallPerMs * d, 0.0f);
        }
    }

    bool moved = false;
    for (size_t c = 0; c < 2; ++c)
        moved = moved || std::abs (level[c] - shownLevel[c]) > kRepaintThreshold ||
                std::abs (peakHold[c] - shownPeakHold[c]) > kRepaintThreshold;

    if (moved)
    {
        shownLevel = level;
        shownPeakHold = peakHold;
        repaint();
    }
}

juce::String StereoMeter::peakReadout (float hold)
{
    if (!(hold > 0.0001f) || !std::isfinite (hold))
        return "-inf";
    const float dB = 20.0f * std::log10 (hold);
    // Holds at or below 0.0001, or below −60 dB, read "-inf"; otherwise one decimal, so 0.5 reads
    // "-6.0".
    return dB < -60.0f ? juce::String ("-inf") : juce::String (dB, 1);
}

juce::Colour StereoMeter::zoneColour (int segment) const noexcept
{
    return segment >= redStart ? kRed : segment >= yellowStart ? kYellow : kGreen;
}

void StereoMeter::resized()
{
    const int w = getWidth(), h = getHeight();
    // Each bar is h / 2 − 6 tall. Dots use a 3-pixel pitch, and the leftover is split above and
    // below: c = 20 gives 6 rows with a 1-pixel margin each.
    const int c = h / 2 - 6;
    barBounds[0] = juce::Rectangle<int> (4, 4, w - 8, c).toFloat();
    barBounds[1] = juce::Rectangle<int> (4, h / 2 + 2, w - 8, c).toFloat();

    dotRows = std::max (0, c / 3);
    const float e = (float)(c - 3 * (c / 3)) / 2.0f;
    dotOriginY[0] = 4.0f + e;
    dotOriginY[1] = (float)(h / 2 + 2) + e;

    segmentWidth = (float)(w - 31) / (float)kNumSegments;
    segmentGap = 1.0f;
    dotColumns = std::max (1, (w - 31) / 72);

    // The zone starts come from table entries 511 and 255, the same entries that set the hold
    // colour and the zero marker.
    redStart = (int)(kNumSegments * tablePosition (511));
    yellowStart = (int)(kNumSegments * tablePosition (255));

    dotImage = {};
    if (w > 0 && h > 0)
    {
        dotImage = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (dotImage);
        g.setColour (kUnlitDot);
        for (int bar = 0; bar < 2; ++bar)
            for (int j = 0; j < kNumSegments; ++j)
                for (int k = 0; k < dotColumns; ++k)
                    for (int l = 0; l < dotRows; ++l)
                        g.fillRoundedRectangle (
                            barBounds[(size_t)bar].getX() + 0.5f + (float)j * (segmentGap + segmentWidth) +
                                kDotPitch * (float)k,
                            dotOriginY[(size_t)bar] + 0.5f + kDotPitch * (float)l, 2.0f, 2.0f, 0.6f);
    }
}

void StereoMeter::paintBar (juce::Graphics& g, int bar) const
{
    const auto b = (size_t)bar;
    const float q = positionOf (level[b]);
    const float h = positionOf (peakHold[b]);

    const auto fillSegment = [&] (int j)
    {
        for (int k = 0; k < dotColumns; ++k)
            for (int l = 0; l < dotRows; ++l)
                g.fillRoundedRectangle (barBounds[b].getX() + 0.5f + (float)j * (segmentGap + segmentWidth) +
                                            kDotPitch * (float)k,
                                        dotOriginY[b] + 0.5f + kDotPitch * (float)l, 2.0f, 2.0f, 0.6f);
    };

    int lit = 0;
    for (int i = 0; i < kNumSegments; ++i)
    {
        if (!(q > (float)i / (float)kNumSegments))
            break;
        g.setColour (zoneColour (i));
        fillSegment (i);
        lit = i + 1;
    }

    // The hold dot is drawn only above 1% of the bar and at or beyond the lit run. A hold at the
    // very top is capped to the last segment.
    const int holdSegment = std::min ((int)(kNumSegments * h), kNumSegments - 1);
    if (h > 0.01f && holdSegment >= lit)
    {
        g.setColour (h >= tablePosition (511) ? kRed : h >= tablePosition (255) ? kYellow : kGreen);
        fillSegment (holdSegment);
    }
}

void StereoMeter::paint (juce::Graphics& g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    g.setColour (kBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (kFrame);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 4.0f, 1.0f);
    if (dotImage.isValid())
        g.drawImageAt (dotImage, 0, 0);

    for (int bar = 0; bar < 2; ++bar)
        paintBar (g, bar);

    if (h - 2.0f > 2.0f)
    {
        g.setColour (kZeroMarker);
        g.fillRect ((float)(int)((w - 8.0f) * tablePosition (511) + 4.0f), 2.0f, 1.0f, h - 4.0f);
    }

    g.setColour (kLabel);
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    const char* labels[] = {"L", "R"};
    for (size_t bar = 0; bar < 2; ++bar)
    {
        const auto& r = barBounds[bar];
        g.drawText (labels[bar], juce::Rectangle<float> (r.getX() + 1.0f, r.getY(), 10.0f, r.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    g.setFont (juce::Font (9.0f));
    for (size_t bar = 0; bar < 2; ++bar)
    {
        const float hold = peakHold[bar];
        // The readout string is rebuilt only when the hold changed since it was last formatted.
        if (hold != peakTextValue[bar])
        {
            peakText[bar] = peakReadout (hold);
            peakTextValue[bar] = hold;
        }

        const auto& r = barBounds[bar];
        const float n = std::min (r.getWidth(), 32.0f);
        g.setColour (hold >= 1.0f ? kRed : hold >= 0.5f ? kYellow : kLabel);
        g.drawText (peakText[bar],
                    juce::Rectangle<float> (r.getX() - 2.0f + r.getWidth() - n, r.getY(), n, r.getHeight()),
                    juce::Justification::centredRight, true);
    }
}
