#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the host sees before any audio runs: name, MIDI and tail, one program, the six stereo
    buses and the layouts they accept, and the VST3 answer that there is no main input. */
class PluginProcessorBase : public juce::AudioProcessor
#if JUCE_MAJOR_VERSION < 8
    ,
                            public juce::VST3ClientExtensions
#endif
{
public:
    PluginProcessorBase();

    /** Tells a VST3 host that the only input is the "Sidechain" bus. */
    struct SidechainOnlyExtensions : public juce::VST3ClientExtensions
    {
        bool getPluginHasMainInput() const override { return false; }
    };

    const juce::String getName() const override;
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 10.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

#if JUCE_MAJOR_VERSION >= 8
    juce::VST3ClientExtensions* getVST3ClientExtensions() override
    {
        return &sidechainOnlyExtensions;
    }
#else
    // JUCE 7 finds the extensions by casting the processor itself.
    bool getPluginHasMainInput() const override
    {
        return false;
    }
#endif

    /** The host-visible plug-in name, set once in cmake/VortellPlugin.cmake. */
    static constexpr const char* kPluginName = JucePlugin_Name;

protected:
    SidechainOnlyExtensions sidechainOnlyExtensions;

private:
    static BusesProperties makeBuses();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessorBase)
};
