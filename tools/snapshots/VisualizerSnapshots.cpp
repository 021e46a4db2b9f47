/*
 * Feeds a synthetic drum pattern to a visualizer inside a host component of the editor's size,
 * then photographs it in several states: two amplitude scopes, each popup opened through simulated
 * input, a soloed lane, and adaptive zoom at 192 kHz. Scene owns the source, the pattern, the
 * visualizer and the tooltip. play pushes each frame's samples and the pattern's hard and soft
 * arrays into the source's fifo, then calls pumpFrame and renderPass directly. The first scene
 * carries its settings from picture to picture, so the order of its steps matters.
 */
#include "VisualizerSnapshots.h"

#include "ui/ControlTestSupport.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/visualizer/AmpRangePopup.h"
#include "ui/visualizer/DrumPattern.h"
#include "ui/visualizer/SidechainSettings.h"
#include "ui/visualizer/VisualizerSettingsPopup.h"
#include "ui/visualizer/VisualizerTestSupport.h"

namespace
{
/** The visualizer at the editor's size inside a stand-in for the editor that owns the tooltip. */
struct Scene : juce::Component, PopUpTooltip::Host
{
    explicit Scene (double rate) : source (rate), drums (rate)
    {
        visualizer = std::make_unique<TransientVisualizer> (&source.sm, source.view(), false);
        addAndMakeVisible (*visualizer);
        // The tooltip starts hidden; Scene hands it out as the PopUpTooltip::Host.
        addChildComponent (tooltip);
        setSize (541, 293);
        visualizer->setBounds (getLocalBounds());
    }

    PopUpTooltip* getPopUpTooltip() override { return &tooltip; }

    /** Plays `seconds` of the pattern, one pump and render pass per display refresh. */
    void play (double seconds)
    {
        // One frame per sixtieth of a second: 3.5 s is 210 frames, 0.5 s is 30 and 0.1 s is 6.
        for (int frame = 0; frame < (int)(seconds * 60.0); ++frame)
        {
            drums.next();
            source.fifo.push (drums.samples.data(), drums.hard.data(), drums.soft.data(), drums.perFrame);
            visualizer->pumpFrame();
            visualizer->renderPass();
        }
    }

    void set (ParameterIndex index, float value) { source.sm.set_parameter_value (index, value); }

    VisualizerSource source;
    DrumPattern drums;
    std::unique_ptr<TransientVisualizer> visualizer;
    PopUpTooltip tooltip;
};
} // namespace

void addVisualizerSnapshots (SnapshotWriter& out)
{
    {
        Scene scene (48000.0);
        scene.play (3.5);
        out.add ("visualizer/fixed-64dB", scene);

        // Same scene, so everything played so far stays; another 0.5 s is played after the change
        // so it shows in the picture.
        scene.set (pidx::TD_AMPLITUDE_SCOPE, 2.0f);
        scene.play (0.5);
        out.add ("visualizer/fixed-18dB", scene);

        // This press at (30, 140) brings up the amp-range popup used next; entering option 4 puts
        // its hover state in the picture.
        scene.visualizer->mouseDown (mouseEventAt (*scene.visualizer, {30, 140}));
        scene.visualizer->getAmpRangePopup()->getOption (4).mouseEnter (
            mouseEventAt (scene.visualizer->getAmpRangePopup()->getOption (4), {5, 5}, {}));
        out.add ("visualizer/amp-range-popup", scene);
        // Hidden again so it does not cover the later pictures.
        scene.visualizer->getAmpRangePopup()->setVisible (false);

        scene.visualizer->getSettingsButton()->onClick();
        out.add ("visualizer/settings-popup", scene);

        // Both values are set before the button opens the popup.
        scene.set (pidx::GLOBAL_SC_MASTER, 1.0f);
        scene.source.sidechainGain = 0.5f;
        scene.visualizer->getSCButton()->onClick();
        out.add ("visualizer/sidechain-popup", scene);
        scene.visualizer->getSidechainPopup()->setVisible (false);

        // resized() is called directly and a short play follows, so the changed mute and solo
        // states are drawn before the picture.
        scene.set (pidx::lane (1, pidx::LANE_MUTE), 0.0f);
        scene.set (pidx::lane (3, pidx::LANE_SOLO), 0.0f);
        scene.set (pidx::lane (2, pidx::LANE_SOLO), 1.0f);
        scene.visualizer->resized();
        scene.play (0.1);
        out.add ("visualizer/lane2-soloed", scene);
    }
    {
        // A fresh scene, so none of the first scene's settings or popups carry over to the 192 kHz
        // picture.
        Scene scene (192000.0);
        scene.set (pidx::TD_ADAPTIVE_ZOOM, 1.0f);
        scene.set (pidx::TD_THRESHOLD_A, -12.0f);
        scene.set (pidx::TD_THRESHOLD_B, -24.0f);
        scene.play (3.5);
        out.add ("visualizer/adaptive-zoom-192kHz", scene);
    }
}
