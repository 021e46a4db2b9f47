#pragma once

#include "state/StateManager.h"
#include "state/UntrustedXml.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The project state a host keeps with its session: the STATE tree (host parameters, stored
    parameters, current preset) as one XML document in JUCE's binary framing
    ("VC2!", 32-bit length, single-line UTF-8 text, zero byte). */
namespace ProjectState
{
/** Magic number at the start of every block, the bytes "VC2!". */
constexpr juce::uint32 kMagic = 0x21324356;

/** Longest state text accepted, in UTF-8 bytes. Earlier versions kept preset information as large
    as a preset file may be and wrote it with every parameter; their states still load. A load now
    keeps numbers and a bounded preset name and folder only, so what is written after it stays far
    below this. */
constexpr size_t kMaxBytes = UntrustedXml::kMaxBytes + (128u << 10);

/** Rebuilds the manager's `state_tree` under its lock and encodes it into `destData`, replacing its content.
 */
void write (StateManager& manager, juce::MemoryBlock& destData);

/** The STATE document of a block, or null for a short block, a wrong magic number, a non-positive
    length, text that is not valid UTF-8 or that the untrusted-XML checks refuse. */
std::unique_ptr<juce::XmlElement> decode (const void* data, int sizeInBytes);

/** Decodes a block and hands it to the manager's state loader in project mode; a block that fails
    to decode applies nothing. */
void read (StateManager& manager, const void* data, int sizeInBytes);
} // namespace ProjectState
