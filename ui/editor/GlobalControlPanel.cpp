/*
 * Lays out three text sliders and a bypass button in one row, all bound to the view's state
 * manager. The button reads the bypass parameter straight from the manager's stored values and
 * flips it inside a begin/end gesture on a click. While bypassed, a timer toggles blinkOn to make
 * it blink. A callback registered for the bypass parameter re-syncs the blink and repaints, so
 * changes made through the manager also start or stop it. The panel's destructor removes that
 * callback unless the processor or the manager is already going.
 */
#include "ui/editor/GlobalControlPanel.h"

#include "ui/theme/Typefaces.h"

GlobalControlPanel::BypassButton::BypassButton (StateManager* manager) : stateManager (manager) {}

GlobalControlPanel::BypassButton::~BypassButton()
{
    stopTimer();
}

bool GlobalControlPanel::BypassButton::isBypassed() const
{
    // Any stored value above 0.5 counts as bypassed; with no manager the button always paints as
    // off.
    return stateManager != nullptr && stateManager->param_values[pidx::GLOBAL_BYPASS]->load() > 0.5f;
}

void GlobalControlPanel::BypassButton::syncBlink()
{
    if (isBypassed())
    {
        if (!isTimerRunning())
        {
            // Each blink starts in the bright phase; the first toggle comes kBlinkPeriodMs (500
            // ms) later.
            blinkOn = true;
            startTimer (kBlinkPeriodMs);
        }
    }
    else
    {
        stopTimer();
        // Reset so that isBrightPhase reports true whenever no blink runs.
        blinkOn = true;
    }
}

void GlobalControlPanel::BypassButton::timerCallback()
{
    blinkOn = !blinkOn;
    repaint();
}

void GlobalControlPanel::BypassButton::paint (juce::Graphics& g)
{
    const auto r = insetArea();
    juce::Colour fill, outline, text;
    if (isBypassed())
    {
        fill = juce::Colour (blinkOn ? 0xffdd2222u : 0xff881111u);
        outline = juce::Colour (blinkOn ? 0xffff4444u : 0xffaa2222u);
        text = juce::Colours::white;
    }
    else
    {
        fill = white (hovered ? 0x26 : 0x0d);
        outline = white (hovered ? 0xd9 : 0xa6);
        text = juce::Colour (0xffaaaaaa);
    }

    drawBox (g, r, fill, outline);
    g.setColour (text);
    g.setFont (Typefaces::monoFont (10.0f));
    g.drawText ("BYPASS", r, juce::Justification::centred, true);
}

void GlobalControlPanel::BypassButton::mouseDown (const juce::MouseEvent&)
{
    if (stateManager == nullptr)
        return;
    // The state is read before the set so the new value is its opposite: 1 when off, 0 when on.
    const bool wasBypassed = isBypassed();
    stateManager->begin_gesture (pidx::GLOBAL_BYPASS);
    stateManager->set_parameter_value (pidx::GLOBAL_BYPASS, wasBypassed ? 0.0f : 1.0f);
    stateManager->end_gesture (pidx::GLOBAL_BYPASS);
    // Synced here as well as in the registered callback, so the blink follows the click at once.
    syncBlink();
    repaint();
}

GlobalControlPanel::GlobalControlPanel (const EditorView& viewToUse)
    : view (viewToUse), stateManager (viewToUse.getStateManager())
{
    auto* manager = stateManager;
    inputSlider = std::make_unique<TextParamSlider> (manager, pidx::GLOBAL_INPUT_GAIN);
    outputSlider = std::make_unique<TextParamSlider> (manager, pidx::GLOBAL_OUTPUT_GAIN);
    mixSlider = std::make_unique<TextParamSlider> (manager, pidx::GLOBAL_MIX);
    for (auto* slider : {inputSlider.get(), outputSlider.get(), mixSlider.get()})
    {
        slider->centred = true;
        addAndMakeVisible (*slider);
    }

    bypassButton = std::make_unique<BypassButton> (manager);
    addAndMakeVisible (*bypassButton);

    if (stateManager != nullptr)
        stateManager->register_component (pidx::GLOBAL_BYPASS, bypassButton.get(),
                                          [button = bypassButton.get()]
                                          {
                                              button->syncBlink();
                                              button->repaint();
                                          });
    // Opened while bypassed: blinking from the first frame.
    bypassButton->syncBlink();
}

GlobalControlPanel::~GlobalControlPanel()
{
    // The processor's flag first: once it is set, the state manager may be half torn down.
    if (stateManager != nullptr && !view.isBeingDestroyed() && !stateManager->destroying)
        stateManager->unregister_component (pidx::GLOBAL_BYPASS, bypassButton.get());
}

void GlobalControlPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}

void GlobalControlPanel::resized()
{
    // The gap c spreads what is left after 300 px of fixed widths: at a width of 390, c is 30 and
    // the sliders span -10..70, 100..180 and 210..290, the button 330..386. Below 300 px c turns
    // negative and the sliders overlap.
    const int b = getHeight() - 4;
    const int c = (getWidth() - 300) / 3;
    inputSlider->setBounds (-10, 2, 80, b);
    outputSlider->setBounds (c + 70, 2, 80, b);
    mixSlider->setBounds (2 * c + 150, 2, 80, b);
    bypassButton->setBounds (getWidth() - 60, 2, 56, b);
}
