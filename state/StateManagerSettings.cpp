#include "state/StateManager.h"
#include "state/UntrustedXml.h"

bool StateManager::read_save_eq_to_preset (const juce::String& rootPath)
{
    if (!juce::File::isAbsolutePath (rootPath))
        return false;

    const auto document = UntrustedXml::parseFile (juce::File (rootPath).getChildFile ("settings.xml"));
    if (document == nullptr || !document->hasAttribute ("saveEqToPreset"))
        return false;

    const auto value = document->getStringAttribute ("saveEqToPreset").trimStart();
    if (value.isEmpty())
        return false;
    const auto first = value[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}
