/*
 * Declares the buses the processor starts with and the rule for which channel layouts a host may
 * pick, all built around a main output that must be mono or stereo.
 */
#include "plugin/PluginProcessorBase.h"

PluginProcessorBase::BusesProperties PluginProcessorBase::makeBuses()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    // Sidechain and main output start enabled; the three lane outputs and the effects bus start
    // disabled until the host turns them on.
    return BusesProperties()
        .withInput ("Sidechain", stereo, true)
        .withOutput ("Output", stereo, true)
        .withOutput ("Lane 1 Pre-FX", stereo, false)
        .withOutput ("Lane 2 Pre-FX", stereo, false)
        .withOutput ("Lane 3 Pre-FX", stereo, false)
        .withOutput ("FX Bus", stereo, false);
}

PluginProcessorBase::PluginProcessorBase() : juce::AudioProcessor (makeBuses()) {}

const juce::String PluginProcessorBase::getName() const
{
    return kPluginName;
}

bool PluginProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                       : layouts.outputBuses.getReference (0);
    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    if (!layouts.inputBuses.isEmpty())
    {
        const auto& input = layouts.inputBuses.getReference (0);
        // Any enabled bus must match the main output's set, so a mono main output with a stereo
        // sidechain is refused.
        if (!input.isDisabled() && input != mainOut)
            return false;
    }

    for (int bus = 1; bus < layouts.outputBuses.size(); ++bus)
    {
        const auto& extra = layouts.outputBuses.getReference (bus);
        if (!extra.isDisabled() && extra != mainOut)
            return false;
    }
    return true;
}
