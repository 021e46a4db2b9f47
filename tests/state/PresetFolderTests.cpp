/*
 * Tests how StateManager and PresetNames map preset names and folder paths onto the preset root
 * that buildPresetTree lays out before each fixture test. A name is either cleaned into a file
 * name directly inside the user folder or refused with a default File. Folder paths resolve under
 * the root, and any path that is malformed or would leave the root falls back to Factory. Listing,
 * extension-case twins, the order of navigable folders, a symlink loop and recreating a deleted
 * root are each checked against that tree.
 */
#include "StateTestSupport.h"
#include "state/PresetNames.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
struct FolderFixture : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
    void SetUp() override { buildPresetTree (processor.root); }
};

// Builds count distinct CJK ideographs from consecutive code points starting at 0x4E00. Each takes
// three bytes in UTF-8, so 60 of them make 180 bytes (accepted) and 128 make 384 (refused).
juce::String cjk (int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text += juce::String::charToString ((juce::juce_wchar) (0x4e00 + i));
    return text;
}
} // namespace

TEST_F (FolderFixture, PresetNamesBecomeFilesDirectlyInsideTheUserFolder)
{
    struct Case
    {
        juce::String name;
        juce::String fileName; // empty: the name is refused
    };
    const Case cases[] = {
        {"Bass: Deep/Low", "Bass DeepLow.vortell"},
        {"Take 2.5", "Take 2.5.vortell"},
        {"  Lead  ", "Lead.vortell"},
        {"Take.", "Take.vortell"},
        {"a/b", "ab.vortell"},
        {"~x", "~x.vortell"},
        {cjk (60), cjk (60) + ".vortell"},
        {"..", ""},
        {".", ""},
        {".hidden", ""},
        {" , .hidden", ""}, // the comma goes, and the spaces before the dot with it
        {"a\tb", ""},
        {"line\nbreak", ""},
        {"", ""},
        {"???", ""},
        {cjk (128), ""},
    };

    for (const auto& c : cases)
    {
        const auto file = sm.get_user_preset_file (c.name);
        if (c.fileName.isEmpty())
        {
            // A refused name yields the default File, not a path.
            EXPECT_EQ (file, juce::File()) << c.name;
            continue;
        }
        EXPECT_EQ (file.getFileName(), c.fileName) << c.name;
        // The parent check keeps each accepted name directly in the user folder, so a slash in a
        // name cannot create a sub-folder.
        EXPECT_EQ (file.getParentDirectory(), sm.user_presets_folder) << c.name;
    }
}

TEST_F (FolderFixture, PresetListsAreSortedIgnoringCaseAndConfinedToTheRoot)
{
    // The capitalised extension is listed, while a directory named like a preset and a file with
    // another extension are not.
    processor.root.getChildFile ("Factory/KICK.VORTELL").replaceWithText ("<STATE/>");
    processor.root.getChildFile ("Factory/dir.vortell").createDirectory();
    processor.root.getChildFile ("Factory/notes.txt").replaceWithText ("x");

    const juce::StringArray factory{"A", "b", "C", "KICK"};
    EXPECT_EQ (sm.list_presets ("Factory"), factory);
    EXPECT_EQ (sm.list_presets ("User"), juce::StringArray ("u1"));
    // An empty folder means User, while lowercase user names a different folder that does not
    // exist here.
    EXPECT_EQ (sm.list_presets (""), juce::StringArray ("u1"));
    EXPECT_TRUE (sm.list_presets ("user").isEmpty());
    EXPECT_TRUE (sm.list_presets ("Factory/FX").isEmpty());
    EXPECT_TRUE (sm.list_presets ("Artists").isEmpty());
    EXPECT_EQ (sm.list_presets ("Artists/Jo"), juce::StringArray ("Y"));

    // Each path that would leave the root, or that uses a backslash, lists the Factory presets
    // instead.
    for (const auto* outside : {"..", "../..", "/etc", "~", "Factory/../..", "User/../../x", "a\\b"})
        EXPECT_EQ (sm.list_presets (outside), factory) << outside;
}

TEST_F (FolderFixture, FilesOfOneNameInTwoExtensionCasesAreOneEntryThatOpensTheExactSpelling)
{
    const auto twins = processor.root.getChildFile ("Twins");
    writeExtensionCaseTwins (twins);

    // X exists in both extension spellings yet appears once, in sorted position.
    EXPECT_EQ (sm.list_presets ("Twins"), juce::StringArray ({"A", "X", "Z"}));
    const auto listed = sm.list_preset_files ("Twins");
    ASSERT_EQ (listed.size(), 3u);
    // With both spellings present, the entry opens the lowercase one.
    EXPECT_EQ (listed[1].file, twins.getChildFile ("X.vortell"));

    // Alone, the capital spelling is the entry.
    twins.getChildFile ("X.vortell").deleteFile();
    EXPECT_EQ (sm.list_preset_files ("Twins")[1].file, twins.getChildFile ("X.VORTELL"));
}

TEST_F (FolderFixture, NavigableFoldersPutFactoryFirstAndUserLast)
{
    // "User" itself closes the list; its sub-folders step with the others.
    const juce::StringArray expected{"Factory", "Factory/Drums", "Artists/Jo", "User/Live", "User"};
    EXPECT_EQ (sm.get_navigable_preset_folders(), expected);

    // Only the folder named exactly "User" (in any letter case) goes last: a top-level folder
    // that merely begins with it stands between, like any other.
    processor.root.getChildFile ("Factory Extra/P.vortell").create();
    processor.root.getChildFile ("UserBank/P.vortell").create();
    EXPECT_EQ (sm.get_navigable_preset_folders(),
               juce::StringArray ({"Factory", "Factory/Drums", "Factory Extra", "Artists/Jo", "User/Live",
                                   "UserBank", "User"}));

    processor.root.getChildFile ("User/u1.vortell").deleteFile();
    // A folder with no presets left is not navigable, User included.
    EXPECT_FALSE (sm.get_navigable_preset_folders().contains ("User"));
}

TEST_F (FolderFixture, ASymlinkBackToAnAncestorIsWalkedOnce)
{
    const auto link = processor.root.getChildFile ("Artists/Jo/loop");
    // The link points from Artists/Jo back to its parent Artists, which forms a cycle.
    ASSERT_EQ (::symlink (processor.root.getChildFile ("Artists").getFullPathName().toRawUTF8(),
                          link.getFullPathName().toRawUTF8()),
               0);
    const auto folders = sm.get_navigable_preset_folders();
    int occurrences = 0;
    for (const auto& folder : folders)
        occurrences += folder == "Artists/Jo" ? 1 : 0;
    EXPECT_EQ (occurrences, 1);
    // The bound shows the walk stopped instead of following the cycle.
    EXPECT_LT (folders.size(), 10);
}

TEST_F (FolderFixture, RescanRecreatesTheUserFolderAndItsParents)
{
    processor.root.deleteRecursively();
    // Rescanning after the whole root was deleted rebuilds the user folder and every parent it
    // needs.
    sm.rescan_presets();
    EXPECT_TRUE (sm.user_presets_folder.isDirectory());
}

TEST (PresetNames, FolderPathsOutsideTheRootFallBackToFactory)
{
    const juce::File root ("/tmp/presets-root");
    const auto user = root.getChildFile ("User");
    EXPECT_EQ (PresetNames::resolveFolder (root, user, "User"), user);
    EXPECT_EQ (PresetNames::resolveFolder (root, user, ""), user);
    EXPECT_EQ (PresetNames::resolveFolder (root, user, "User/Live"), root.getChildFile ("User/Live"));
    // A parent step, an absolute or home path, an empty or dot segment, or a trailing slash each
    // resolve to Factory and normalise to the text Factory.
    for (const auto* bad : {"..", "/etc", "~/x", "a//b", "Factory/./x", "x/"})
    {
        EXPECT_EQ (PresetNames::resolveFolder (root, user, bad), root.getChildFile ("Factory")) << bad;
        EXPECT_EQ (PresetNames::normaliseFolderPath (bad), "Factory") << bad;
    }
}

// Found by profiling the preset-name fuzzer: resolving a folder path walked up one parent at a
// time, copying the path at each step, so a project state's folder path of a hundred thousand
// segments kept the preset header busy for minutes.
TEST (PresetNames, AFolderPathOfManySegmentsResolvesInsideTheRoot)
{
    const juce::File root ("/tmp/presets-root");
    const auto user = root.getChildFile ("User");
    juce::StringArray segments ("User");
    // User followed by 100000 segments of a must resolve to exactly that path under the root.
    for (int i = 0; i < 100000; ++i)
        segments.add ("a");
    const auto deep = segments.joinIntoString ("/");
    EXPECT_EQ (PresetNames::resolveFolder (root, user, deep).getFullPathName(),
               root.getFullPathName() + "/" + deep);
}
