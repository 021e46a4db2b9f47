#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parsing of XML that comes from outside the plug-in (project states, preset files, settings.xml).
    Such text may be huge, nest deeply enough to exhaust the recursive parser's stack, or declare
    entities; each of these is refused before parsing, and parsing always works on text so no
    external entity can name a file. */
namespace UntrustedXml
{
/** Largest document accepted, in UTF-8 bytes. */
constexpr size_t kMaxBytes = 1u << 20;

/** Deepest element nesting accepted; the plug-in's own documents nest three levels. */
constexpr int kMaxDepth = 32;

/** The root element of `text`, or null when the text is longer than `maxBytes`, is not well-formed UTF-8
    (overlong forms included), declares a DOCTYPE or ENTITY, nests deeper than kMaxDepth, has an
    '&' anywhere (comments and CDATA sections too) that does not start a well-formed reference,
    holds a processing instruction other than a leading XML declaration or is not well-formed. */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, size_t maxBytes = kMaxBytes);

/** Whether JUCE's parser would nest elements of `text` deeper than `maxDepth`, followed without
    a parse; also true where that cannot be told (a byte outside ASCII where a name is read). Meant
    for text whose references are well-formed, as `parse` checks first. */
bool nestsDeeperThan (const char* utf8, size_t numBytes, int maxDepth);

/** Steps past one leading UTF-8 byte-order mark, which editors elsewhere may put before a document
    that is otherwise the plug-in's own; JUCE's parser would refuse the document for it. */
void skipByteOrderMark (const char*& bytes, size_t& numBytes);

/** The content of a regular file of at most kMaxBytes (after one leading byte-order mark, which is
    dropped) as text; false for a directory, a missing file, an over-long file, text that is not
    valid UTF-8 or a read error. */
bool readTextFile (const juce::File& file, juce::String& text);

/** `readTextFile` then `parse`. */
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
} // namespace UntrustedXml
