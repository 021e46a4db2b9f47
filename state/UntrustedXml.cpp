#include "state/UntrustedXml.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UntrustedXml
{
namespace
{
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

/** Whether any '&' starts anything but a well-formed reference, comments and CDATA sections
    included. JUCE's parser steps past the end of the text at a broken or unterminated one, reads
    "&<...;" as an entity whose name it parses again as elements, and lets an unknown entity run
    to the next ';' across quotes and tags; where a scan sees a comment or CDATA section in
    malformed text need not be where the parser does (an opener inside a declaration or attribute
    value). The plug-in's own files have no comment or CDATA section, and escape every '&'. */
bool hasMalformedReference (const char* text, size_t size)
{
    for (const auto* p = text;
         (p = static_cast<const char*> (std::memchr (p, '&', size - (size_t)(p - text)))) != nullptr; ++p)
        if (!isWellFormedReference (text, size, (size_t)(p - text)))
            return true;
    return false;
}

bool isXmlSpace (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

/** The ASCII characters JUCE's parser takes into tag and attribute names. */
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

/** Follows JUCE's XML parser through a text, step for step as far as nesting goes, and reports
    whether it would open elements deeper than a limit. The parser recurses once per level and
    carries on after most errors, so a lexical count that reads quotes, comments or broken tags
    otherwise than it does can let a document through that nests deep enough to exhaust the
    stack. Expects the references to be well-formed (`hasMalformedReference`): each '&' then ends
    at the ';' right after it, as it does in the parser. */
class NestingFollower
{
public:
    NestingFollower (const char* t, size_t n, int limit) : text (t), size (n), maxDepth (limit) {}

    bool exceeds()
    {
        skipSpace();
        if (!stopped && at (i) == '<')
            readElement (0);
        return tooDeep;
    }

private:
    const char* text;
    size_t size;
    int maxDepth;
    size_t i = 0;
    bool stopped = false; // out of text, too deep or past what the scan can follow
    bool tooDeep = false;

    /** The parser's text ends at the first zero. */
    char at (size_t k) const { return k < size ? text[k] : 0; }

    size_t find (const char* what, size_t from) const
    {
        const auto found = std::string_view (text, size).find (what, from);
        return found == std::string_view::npos ? size : found;
    }

    /** Skips white space, comments and processing instructions, which the parser also passes
        over between a tag's attributes. */
    void skipSpace()
    {
        for (;;)
        {
            while (isXmlSpace (at (i)))
                ++i;
            if (at (i) == 0)
            {
                stopped = true;
                return;
            }
            if (at (i) != '<')
                return;

            const bool comment = at (i + 1) == '!' && at (i + 2) == '-' && at (i + 3) == '-';
            if (!comment && at (i + 1) != '?')
                return;
            const auto end = comment ? find ("-->", i + 4) : find ("?>", i + 2);
            if (end >= size)
            {
                stopped = true;
                return;
            }
            i = end + (comment ? 3 : 2);
        }
    }

    /** Gives up on the text: where the parser would never return, or where a byte outside ASCII
        stands in a name (a letter or not by locale), the text is refused rather than guessed at. */
    bool refuse()
    {
        stopped = tooDeep = true;
        return true;
    }

    static bool outsideAscii (char c) { return static_cast<unsigned char> (c) >= 0x80; }

    /** Passes a name; false when it ends at a byte outside ASCII (the text is then refused). */
    bool skipName()
    {
        while (isNameChar (at (i)))
            ++i;
        return !outsideAscii (at (i)) || !refuse();
    }

    /** At a '<' in content; false where the parser returns no element, which ends the parent. */
    bool readElement (int depth)
    {
        ++i;
        if (!isNameChar (at (i)))
        {
            // The parser allows white space between the '<' and the name.
            if (outsideAscii (at (i)))
                return refuse();
            skipSpace();
            if (stopped)
                return true;
            if (outsideAscii (at (i)))
                return refuse();
            if (!isNameChar (at (i)))
                return false;
        }
        if (!skipName())
            return true;

        for (;;)
        {
            skipSpace();
            if (stopped)
                return true;
            const auto c = at (i);
            if (c == '/' && at (i + 1) == '>')
            {
                i += 2;
                return true;
            }
            if (c == '>')
            {
                ++i;
                readChildren (depth + 1);
                return true;
            }

            // An attribute, name="value" or name='value'. Anything else here ends the element
            // without children, and the parser reads on from this point as the parent's content.
            if (outsideAscii (c))
                return refuse();
            if (!isNameChar (c) || !skipName())
                return true;
            skipSpace();
            if (stopped || at (i) != '=')
                return true;
            ++i;
            skipSpace();
            const auto quote = at (i);
            if (stopped || (quote != '"' && quote != '\''))
                return true;
            // A well-formed reference holds no quote, so the value ends at the next one.
            const auto* close = std::memchr (text + i + 1, quote, size - i - 1);
            if (close == nullptr)
            {
                stopped = true;
                return true;
            }
            i = (size_t)(static_cast<const char*> (close) - text) + 1;
        }
    }

    void readChildren (int depth)
    {
        if (depth > maxDepth)
        {
            stopped = tooDeep = true;
            return;
        }

        for (;;)
        {
            const auto beforeSpace = i;
            skipSpace();
            if (stopped)
                return;

            if (at (i) == '<')
            {
                if (at (i + 1) == '/')
                {
                    // A closing tag ends the element whatever its name; without a '>' every
                    // element open ends at it.
                    const auto* close = std::memchr (text + i, '>', size - i);
                    if (close == nullptr)
                    {
                        stopped = true;
                        return;
                    }
                    i = (size_t)(static_cast<const char*> (close) - text) + 1;
                    return;
                }
                if (std::string_view (text + i, size - i).substr (0, 9) == "<![CDATA[")
                {
                    const auto end = find ("]]>", i + 9);
                    if (end >= size)
                    {
                        stopped = true;
                        return;
                    }
                    i = end + 3;
                    continue;
                }
                if (!readElement (depth) || stopped)
                    return;
                continue;
            }

            // Text up to the next tag; comments within it are passed over, references end at
            // their ';'.
            i = beforeSpace;
            for (;;)
            {
                const auto c = at (i);
                if (c == 0)
                {
                    stopped = true;
                    return;
                }
                if (c == '<')
                {
                    // A processing instruction followed by text: the parser passes over it, finds
                    // text, steps back to read it as text, stops at the '<' and starts again,
                    // for ever.
                    if (i == beforeSpace && at (i + 1) == '?')
                    {
                        refuse();
                        return;
                    }
                    if (at (i + 1) != '!' || at (i + 2) != '-' || at (i + 3) != '-')
                        break;
                    const auto end = find ("-->", i + 4);
                    if (end >= size)
                    {
                        stopped = true;
                        return;
                    }
                    i = end + 3;
                }
                else if (c == '&')
                    i = find (";", i) + 1;
                else
                    ++i;
            }
        }
    }
};

} // namespace

bool nestsDeeperThan (const char* text, size_t size, int maxDepth)
{
    return NestingFollower (text, size, maxDepth).exceeds();
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, size_t maxBytes)
{
    const auto numBytes = text.getNumBytesAsUTF8();
    if (numBytes > maxBytes)
        return nullptr;

    const auto* utf8 = text.toRawUTF8();
    if (hasDeclarationIgnoringCase (utf8, numBytes, "<!DOCTYPE") ||
        hasDeclarationIgnoringCase (utf8, numBytes, "<!ENTITY"))
        return nullptr;

    // The references are checked before the nesting, which relies on them.
    if (!isWellFormedUtf8 (utf8, numBytes) || hasProcessingInstructionBeyondDeclaration (utf8) ||
        hasMalformedReference (utf8, numBytes) || nestsDeeperThan (utf8, numBytes, kMaxDepth))
        return nullptr;

    // Built from text, the document has no input source, so nothing outside the text is ever read.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

void skipByteOrderMark (const char*& bytes, size_t& numBytes)
{
    if (numBytes >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }
}

bool readTextFile (const juce::File& file, juce::String& text)
{
    // A byte-order mark is not part of the document, so it does not count against the cap.
    constexpr size_t markBytes = 3;
    constexpr size_t maxFileBytes = kMaxBytes + markBytes;

    // Opened without waiting and judged on the open descriptor: a FIFO or a device in a file's place
    // would block open() or read() until something writes to it, and a check made by name before
    // opening could be overtaken by a swap.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    juce::MemoryBlock data;
    bool ok = false;
    struct stat info{};
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= (off_t)maxFileBytes)
    {
        // Room for the size seen plus one byte, grown while the file grows: reading up to one byte
        // past the cap refuses a file that grew past it after the size check.
        data.setSize ((size_t)info.st_size + 1);
        size_t total = 0;
        ok = true;
        while (total <= maxFileBytes)
        {
            if (total == data.getSize())
                data.setSize (std::min (2 * data.getSize(), maxFileBytes + 1));
            const auto got = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ok = false;
            if (got <= 0)
                break;
            total += (size_t)got;
        }
        ok = ok && total <= maxFileBytes;
        data.setSize (total);
    }
    ::close (fd);
    if (!ok)
        return false;

    const auto* bytes = static_cast<const char*> (data.getData());
    auto numBytes = data.getSize();
    skipByteOrderMark (bytes, numBytes);
    // JUCE keeps invalid UTF-8 as it is, and its XML parser then decodes past the end of the text.
    if (numBytes > kMaxBytes || !juce::CharPointer_UTF8::isValidString (bytes, (int)numBytes))
        return false;

    text = juce::String::fromUTF8 (bytes, (int)numBytes);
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
