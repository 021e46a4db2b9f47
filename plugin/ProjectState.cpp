/*
 * Saves and restores the host's project state: write snapshots the manager's trees under its lock
 * into state_tree and frames them as binary XML, decode checks framing and text before parsing,
 * and read hands the result, possibly null, to the manager's loader.
 */
#include "plugin/ProjectState.h"

#include "state/UntrustedXml.h"

#include <cstring>

namespace ProjectState
{
void write (StateManager& manager, juce::MemoryBlock& destData)
{
    juce::ValueTree tree;
    {
        const StateLock lock (&manager, true);

        manager.state_tree = juce::ValueTree (StateIds::STATE);
        manager.state_tree.setProperty (StateIds::stateVersion, 1, nullptr);
        manager.state_tree.appendChild (manager.apvts->copyState(), nullptr);
        if (manager.properties_tree.isValid())
            manager.state_tree.appendChild (manager.properties_tree.createCopy(), nullptr);
        if (manager.preset_state.isValid())
            manager.state_tree.appendChild (manager.preset_state.createCopy(), nullptr);

        // Taken before the lock is released; the slow XML encoding below then runs without holding
        // it.
        tree = manager.state_tree;
    }

    // Encoding works on this reference only, so a save that replaces state_tree meanwhile is harmless.
    const auto xml = tree.createXml();
    xml->setAttribute (StateIds::stateVersion, "1");
    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> decode (const void* data, int sizeInBytes)
{
    // Eight header bytes plus at least one byte of text are required.
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return nullptr;

    const auto length = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    const auto* text = bytes + 8;
    // The text ends at the stated length, the block's end or the first zero byte, whichever comes
    // first; a 20-byte block stating length 100 gives 12 bytes before the zero search.
    auto available = (size_t)juce::jmin (length, sizeInBytes - 8);
    if (const auto* zero = std::memchr (text, 0, available))
        available = (size_t)(static_cast<const char*> (zero) - text);
    UntrustedXml::skipByteOrderMark (text, available);

    // Refused before any text is built: an oversized block never costs more than this check.
    if (available > kMaxBytes || !juce::CharPointer_UTF8::isValidString (text, (int)available))
        return nullptr;

    return UntrustedXml::parse (juce::String::fromUTF8 (text, (int)available), kMaxBytes);
}

void read (StateManager& manager, const void* data, int sizeInBytes)
{
    const auto xml = decode (data, sizeInBytes);
    manager.load_state (xml.get(), false);
}
} // namespace ProjectState
