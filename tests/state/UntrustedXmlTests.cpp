#include "support/TempFolder.h"
#include "state/UntrustedXml.h"

#include <gtest/gtest.h>

TEST (UntrustedXml, NestingDepthIsMeasuredOnTagsOnly)
{
    struct Case
    {
        const char* text;
        int maxDepth;
        bool tooDeep;
    };
    const Case cases[] = {
        {"<a><b><c/></b></a>", 2, false},
        {"<a><b><c></c></b></a>", 2, true},
        {"<a x=\"1>2\" y='/>'><b/></a>", 2, false},
        {"<?xml version=\"1.0\"?><!-- <a><a><a> --><a><![CDATA[<b><b><b>]]></a>", 1, false},
        {"<a><b></b><b></b><b></b></a>", 2, false},
        {"<a><b><c>", 2, true},
        // As the parser reads them: a value is quoted only right after '=', and anything else there
        // ends the element; comments and processing instructions may stand between attributes.
        {"<r><a x=&amp;\"<b><b><b>\"/></r>", 2, true},
        {"<r><a x = \"<b><b><b>\"/></r>", 2, false},
        {"<r><a <!-- > --> x=<?'?>'<b><b>'/></r>", 2, false},
        {"<r><a \"<b><b>\"><b><b></b></b></a></r>", 2, true},
        {"<a></b><b><b></b></b></a>", 2, false},
        {"<a>x<!-- <b> --><b><![CDATA[<c><c>]]><c/></b></a>", 2, false},
        {"<r>\xc3\xa9<a \xc3\xa9=\"1\"/></r>", 2, true}, // a name outside ASCII cannot be followed
        {"<a> <?p?>x</a>", 2, true},                          // the parser would never return
    };
    for (const auto& c : cases)
        EXPECT_EQ (UntrustedXml::nestsDeeperThan (c.text, std::strlen (c.text), c.maxDepth), c.tooDeep)
            << c.text;
}

TEST (UntrustedXml, RefusesDeclarationsAndParsesPlainDocuments)
{
    EXPECT_EQ (UntrustedXml::parse ("<!DOCTYPE a SYSTEM \"/dev/zero\"><a/>"), nullptr);
    EXPECT_EQ (UntrustedXml::parse ("<a><!ENTITY x \"y\"></a>"), nullptr);
    for (const auto* text : { "<!doctype a><a/>", "<a>< <!EnTiTy x \"y\"></a>", "<a/><!DocType" })
        EXPECT_EQ (UntrustedXml::parse (text), nullptr) << text;
    EXPECT_EQ (UntrustedXml::parse ("<a><b></a>"), nullptr);

    const auto element =
        UntrustedXml::parse ("<?xml version=\"1.0\"?>\r\n<STATE v=\"&lt;1&gt;\"><P/></STATE>");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("v"), "<1>");
}

// Found by fuzzing settings.xml: given a broken or unterminated reference, the parser read past
// the end of the text. Any '&' that does not start a well-formed reference is refused.
TEST (UntrustedXml, TextWithABrokenReferenceIsRefused)
{
    for (const auto* text : { "<ASP><Chi<Segs c0av<o&#x", "<a>&#x", "<a>&#X1F6", "<a b='&#x41", "<a>&#",
                              "<a>&#12", "<a>x &</a>", "<a>&foo;</a>", "<a>&#;</a>", "<a>&#x;</a>",
                              "<a>&#123456789012345;</a>", "<a b=\"&amp\"/>",
                              "<S1>21>2e#&<SP-->setS &#X8;s=\" &#X8;s\">4t;-n-e>#&4;&&quot;&e#&4t;"
                              "-n-e#&4;&&&&<=\" &#Sett&" })
        EXPECT_EQ (UntrustedXml::parse (text), nullptr) << text;

    // Found by fuzzing presets: a CDATA opener inside an attribute value hid from the scan the
    // unterminated reference at the end, which the parser reached as text.
    for (const auto* text : { "<STATE x=\"<![CDATA[\">&#x", "<STATE x=\"<!--\">&#X4a", "<a><![CDATA[&#x" })
        EXPECT_EQ (UntrustedXml::parse (text), nullptr) << text;

    // Found by fuzzing presets: a CDATA opener inside the XML declaration hid "&<b>&#x4;", which
    // the parser reads as an entity named "<b>&#x4" and parses again as elements, stepping past
    // the end of that name at its open reference.
    for (const auto* text :
         { "<?xml version=\"1.0<![CDATA[\"?><a>&<b>&#x4;</a>", "<a><!--&<b>-->&<b/>;</a>" })
        EXPECT_EQ (UntrustedXml::parse (text), nullptr) << text;

    // A bare '&' is refused inside comments and CDATA sections too: in malformed text the parser
    // need not see them where a scan does.
    for (const auto* text : { "<a><!-- a & b --></a>", "<a><![CDATA[x & y]]></a>" })
        EXPECT_EQ (UntrustedXml::parse (text), nullptr) << text;
    EXPECT_NE (UntrustedXml::parse ("<a><!-- a &amp; b --><![CDATA[x &#38; y]]></a>"), nullptr);

    const auto element = UntrustedXml::parse ("<a b=\"&#x41;&#66;\">&#x43;</a>");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("b"), "AB");
    EXPECT_EQ (element->getAllSubText(), "C");
}

// Found by fuzzing settings.xml: a tag name with an overlong form was written back as bytes that
// are not UTF-8, so the next read refused the plug-in's own file and its favourites went aside.
TEST (UntrustedXml, TextThatIsNotWellFormedUtf8IsRefused)
{
    const char* const refused[] = {
        "<il:ve\xc1\x8e/>",        // overlong two-byte form
        "<a>\xe0\x80\xaf</a>",     // overlong three-byte form
        "<a>\xed\xa0\x80</a>",     // surrogate
        "<a>\xf4\x90\x80\x80</a>", // above U+10FFFF
        "<a>\xe2\x82</a>",         // cut short
    };
    for (const auto* text : refused)
        EXPECT_EQ (UntrustedXml::parse (juce::String::fromUTF8 (text)), nullptr) << text;

    const auto element =
        UntrustedXml::parse (juce::String::fromUTF8 ("<a>\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9</a>"));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getAllSubText(), juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9"));
}

TEST (UntrustedXml, FilesAreReadOnlyWhenSmallRegularFiles)
{
    const auto folder = makeUniqueTempFolder ("vortell-xmlfiles");
    const auto small = folder.getChildFile ("small.xml");
    small.replaceWithText ("<a/>");
    const auto big = folder.getChildFile ("big.xml");
    big.replaceWithText ("<a>" + juce::String::repeatedString ("x", (int)UntrustedXml::kMaxBytes) + "</a>");
    const auto directory = folder.getChildFile ("dir.xml");
    directory.createDirectory();

    juce::String text;
    EXPECT_TRUE (UntrustedXml::readTextFile (small, text));
    EXPECT_EQ (text, "<a/>");
    EXPECT_FALSE (UntrustedXml::readTextFile (big, text));
    EXPECT_FALSE (UntrustedXml::readTextFile (directory, text));
    EXPECT_FALSE (UntrustedXml::readTextFile (folder.getChildFile ("missing.xml"), text));
    EXPECT_EQ (UntrustedXml::parseFile (juce::File ("/dev/zero")), nullptr);
    folder.deleteRecursively();
}

// Found by fuzzing settings.xml: after `x=` without a quote the parser ends the element and reads
// on as content, where the scan still saw a quoted value. Tags hidden that way were nested by the
// parser one call deeper each, until the stack ran out; a lighter case let through a document
// whose rewritten settings file the plug-in then refused.
TEST (UntrustedXml, NestingIsCountedAsTheParserNestsWhateverTheQuotes)
{
    const auto text = "<r><a x=&amp;\"" + juce::String::repeatedString ("<b>", 200000) + "\"/></r>";
    EXPECT_EQ (UntrustedXml::parse (text), nullptr);
}
