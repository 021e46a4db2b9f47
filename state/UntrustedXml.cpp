#include "state/UntrustedXml.h"

#include <cctype>
#include <cstring>

namespace UntrustedXml
{
namespace
{
/** Index just past the first occurrence of `terminator` at or after `from`, or `size`. */
size_t skipPast (const char* text, size_t size, size_t from, const char* terminator)
{
    const auto length = std::strlen (terminator);
    for (size_t i = from; i + length <= size; ++i)
        if (text[i] == terminator[0] && std::memcmp (text + i, terminator, length) == 0)
            return i + length;
    return size;
}

/** Whether a "<!" in `text` starts `keyword` in any letter case. Only the "<!" bytes are visited,
    which spares a state's whole text the case-insensitive search that this replaces. */
bool hasDeclarationIgnoringCase (const char* text, size_t size, const char* keyword)
{
    const auto keywordLength = (int)std::strlen (keyword);
    for (const auto* p = text;
         (p = static_cast<const char*> (std::memchr (p, '<', size - (size_t)(p - text)))) != nullptr; ++p)
        if ((size_t)(p - text) + 1 < size && p[1] == '!' &&
            juce::CharPointer_UTF8 (p).compareIgnoreCaseUpTo (juce::CharPointer_UTF8 (keyword),
                                                              keywordLength) == 0)
            return true;
    return false;
}

/** Whether `text` holds a processing instruction other than an XML declaration before the root
    element. JUCE's parser never returns from one that is followed by text inside an element, and
    none of the plug-in's documents contain one. The markers are ASCII, so the UTF-8 bytes are
    searched directly; only what stands before the first one is looked at as characters. */
bool hasProcessingInstructionBeyondDeclaration (const char* utf8)
{
    const auto* first = std::strstr (utf8, "<?");
    if (first == nullptr)
        return false;

    const auto before = juce::String::fromUTF8 (utf8, (int)(first - utf8))
                            .removeCharacters (juce::String::charToString (0xfeff));
    if (before.trim().isNotEmpty() ||
        juce::CharPointer_UTF8 (first).compareIgnoreCaseUpTo (juce::CharPointer_UTF8 ("<?xml"), 5) != 0)
        return true;

    const auto* end = std::strstr (first + 2, "?>");
    return end == nullptr || std::strstr (end + 2, "<?") != nullptr;
}

/** Whether `text` is well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
    JUCE's own check lets overlong forms through, and a name read from one is written back as
    bytes that are no longer UTF-8, so the plug-in could not read its own file again. */
bool isWellFormedUtf8 (const char* text, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;
    while (i < size)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf; // the range of the second byte
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : low;
            high = lead == 0xed ? 0x9f : high;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : low;
            high = lead == 0xf4 ? 0x8f : high;
        }
        else
            return false;

        if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;
        i += length;
    }
    return true;
}

bool startsWith (const char* text, size_t size, size_t at, const char* prefix)
{
    // The first byte rules out almost every position before the cost of a comparison.
    if (at >= size || text[at] != prefix[0])
        return false;
    const auto length = std::strlen (prefix);
    return at + length <= size && std::memcmp (text + at, prefix, length) == 0;
}

/** Whether the reference starting at the '&' at `at` is a well-formed one: a predefined entity
    or a decimal or hexadecimal character reference, closed by ';' within the text. */
bool isWellFormedReference (const char* text, size_t size, size_t at)
{
    static const char* const predefined[] = {"&amp;", "&quot;", "&apos;", "&lt;", "&gt;"};
    for (const auto* entity : predefined)
        if (startsWith (text, size, at, entity))
            return true;

    if (!startsWith (text, size, at, "&#"))
        return false;

    auto j = at + 2;
    const bool hex = j < size && (text[j] == 'x' || text[j] == 'X');
    if (hex)
        ++j;

    const auto digitsStart = j;
    while (j < size && (hex ? std::isxdigit (static_cast<unsigned char> (text[j])) != 0
                            : std::isdigit (static_cast<unsigned char> (text[j])) != 0))
        ++j;

    const auto digits = j - digitsStart;
    return digits > 0 && digits <= (hex ? 8u : 12u) && j < size && text[j] == ';';
}

/** Whether an '&' outside comments and CDATA sections starts anything but a well-formed reference.
    Such text is not well-formed XML, and JUCE's parser, given a broken or unterminated reference,
    steps past the end of the text. The plug-in's own files never contain one. */
bool hasMalformedReference (const char* text, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        if (startsWith (text, size, i, "<!--"))
            i = skipPast (text, size, i + 4, "-->");
        else if (startsWith (text, size, i, "<![CDATA["))
            i = skipPast (text, size, i + 9, "]]>");
        else if (text[i] == '&' && !isWellFormedReference (text, size, i))
            return true;
        else
            ++i;
    }
    return false;
}

/** Whether the text ends inside a hexadecimal character reference ("&#x", hex digits, the end).
    JUCE's parser then steps past the end of the text wherever that reference stands: inside what
    looks like a comment or CDATA section to the scan above too, since the two parsers need not
    agree on where those begin within malformed text. */
bool endsInOpenHexReference (const char* text, size_t size)
{
    auto i = size;
    while (i > 0 && std::isxdigit (static_cast<unsigned char> (text[i - 1])) != 0)
        --i;
    return i >= 3 && (text[i - 1] == 'x' || text[i - 1] == 'X') && text[i - 2] == '#' && text[i - 3] == '&';
}

/** Whether an '&' stands right before a '<' anywhere, comments and CDATA sections included.
    JUCE's parser takes "&<...;" for an unknown entity and parses its name again as elements, in a
    string of its own, where an open hexadecimal reference at the end makes it step past that
    string's end. The scan above can miss such an '&': it skips what it takes for a CDATA section
    or comment, and an opener inside a declaration or attribute value is none to the parser. */
bool hasReferenceOpeningATag (const char* text, size_t size)
{
    for (const auto* p = text;
         (p = static_cast<const char*> (std::memchr (p, '&', size - (size_t)(p - text)))) != nullptr; ++p)
        if ((size_t)(p - text) + 1 < size && p[1] == '<')
            return true;
    return false;
}

} // namespace

bool nestsDeeperThan (const char* text, size_t size, int maxDepth)
{
    int depth = 0;
    size_t i = 0;

    while (i < size)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith (text, size, i, "<?"))
            i = skipPast (text, size, i + 2, "?>");
        else if (startsWith (text, size, i, "<!--"))
            i = skipPast (text, size, i + 4, "-->");
        else if (startsWith (text, size, i, "<![CDATA["))
            i = skipPast (text, size, i + 9, "]]>");
        else if (startsWith (text, size, i, "<!"))
            i = skipPast (text, size, i + 2, ">");
        else if (startsWith (text, size, i, "</"))
        {
            --depth;
            i = skipPast (text, size, i + 2, ">");
        }
        else
        {
            // An opening tag: find its end outside quoted attribute values.
            char quote = 0;
            size_t j = i + 1;
            for (; j < size; ++j)
            {
                const char c = text[j];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }

            const bool selfClosing = j < size && j > i + 1 && text[j - 1] == '/';
            if (!selfClosing && ++depth > maxDepth)
                return true;
            i = j + 1;
        }
    }

    return false;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    const auto numBytes = text.getNumBytesAsUTF8();
    if (numBytes > kMaxBytes)
        return nullptr;

    const auto* utf8 = text.toRawUTF8();
    if (hasDeclarationIgnoringCase (utf8, numBytes, "<!DOCTYPE") ||
        hasDeclarationIgnoringCase (utf8, numBytes, "<!ENTITY"))
        return nullptr;

    if (!isWellFormedUtf8 (text.toRawUTF8(), numBytes) ||
        nestsDeeperThan (text.toRawUTF8(), numBytes, kMaxDepth) ||
        hasMalformedReference (text.toRawUTF8(), numBytes) || endsInOpenHexReference (utf8, numBytes) ||
        hasReferenceOpeningATag (utf8, numBytes) ||
        hasProcessingInstructionBeyondDeclaration (text.toRawUTF8()))
        return nullptr;

    // Built from text, the document has no input source, so nothing outside the text is ever read.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

bool readTextFile (const juce::File& file, juce::String& text)
{
    if (!file.existsAsFile() || file.getSize() > (juce::int64)kMaxBytes)
        return false;

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return false;

    juce::MemoryBlock data;
    // Read one byte past the cap so that a file that grew after the size check is still refused.
    if (stream.readIntoMemoryBlock (data, (ssize_t)kMaxBytes + 1) > kMaxBytes)
        return false;

    // JUCE keeps invalid UTF-8 as it is, and its XML parser then decodes past the end of the text.
    const auto* bytes = static_cast<const char*> (data.getData());
    if (!juce::CharPointer_UTF8::isValidString (bytes, (int)data.getSize()))
        return false;

    text = juce::String::fromUTF8 (bytes, (int)data.getSize());
    return true;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::String text;
    if (!readTextFile (file, text))
        return nullptr;
    return parse (text);
}
} // namespace UntrustedXml
