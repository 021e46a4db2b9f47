// The preset browser over a large library: 1,000 presets in 50 folders, each with metadata.
// Targets: opening under 100 ms, one hover's details under 2 ms, a filter change under 50 ms.

#include "state/StateTestSupport.h"
#include "ui/presets/PresetBrowser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
/** A processor over a library of 50 folders × 20 presets (40 Factory folders, 10 User folders),
    every preset a favourite, made once per process. */
TestProcessor& library()
{
    // Kept for the whole run, never destroyed (it would outlive JUCE, which main shuts down); its
    // folder of presets is removed at exit.
    static TestProcessor* processor = []
    {
        auto* made = new TestProcessor();
        static const std::string libraryFolder = made->root.getFullPathName().toStdString();
        std::atexit (
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all (libraryFolder, ignored);
            });
        const auto& words = juce::StringArray ({"Dark", "Drums", "Warm", "Bass", "Lead", "Pad", "FX"});
        for (int f = 0; f < 50; ++f)
        {
            const auto folder =
                (f < 40 ? "Factory/Pack " : "User/Set ") + juce::String (f).paddedLeft ('0', 2);
            for (int p = 0; p < 20; ++p)
            {
                const auto name = "Preset " + juce::String (f * 20 + p);
                juce::XmlElement state ("STATE");
                state.createNewChildElement ("PARAMETERS");
                state.createNewChildElement ("PROPERTIES");
                state.createNewChildElement ("PRESET")->setAttribute ("PRESET_NAME", name);
                auto* meta = state.createNewChildElement ("METADATA");
                meta->setAttribute ("creator", "Bench");
                meta->setAttribute ("description", "A preset of the benchmark library.");
                meta->setAttribute ("tags", words[p % words.size()] + "," + words[(p + 3) % words.size()]);
                const auto file = made->root.getChildFile (folder + "/" + name + ".vortell");
                file.getParentDirectory().createDirectory();
                file.replaceWithText (state.toString());
                made->manager->set_favorite (folder, name, true);
            }
        }
        made->manager->load_preset ("Factory/Pack 39", "Preset 799");
        return made;
    }();
    return *processor;
}

juce::MouseEvent moveTo (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p,
                             now, 0, false);
}

void browserOpen (benchmark::State& state)
{
    auto& sm = *library().manager;
    for (auto _ : state)
    {
        PresetBrowser browser (&sm);
        browser.setSize (541, 293);
        benchmark::DoNotOptimize (browser.getFilteredNames().size());
    }
}
BENCHMARK (browserOpen)->Unit (benchmark::kMillisecond);

void browserHoverDetails (benchmark::State& state)
{
    auto& sm = *library().manager;
    PresetBrowser browser (&sm);
    browser.setSize (541, 293);
    browser.selectFolder (browser.visibleRowOf (PresetBrowser::kFavoritesPath));
    int row = 0;
    for (auto _ : state)
    {
        browser.mouseMove (moveTo (browser, {200.0f, 58.0f + 24.0f * (float)row + 12.0f}));
        row = (row + 1) % 9;
    }
}
BENCHMARK (browserHoverDetails)->Unit (benchmark::kMicrosecond);

/** A filter change over the Favorites view, which holds all 1,000 presets; the first change of an
    opening reads every file, later ones the cached metadata. */
void browserFilterChange (benchmark::State& state)
{
    auto& sm = *library().manager;
    const bool firstOfOpening = state.range (0) != 0;
    std::unique_ptr<PresetBrowser> browser;
    const auto openOnFavourites = [&]
    {
        browser = std::make_unique<PresetBrowser> (&sm);
        browser->setSize (541, 293);
        browser->selectFolder (browser->visibleRowOf (PresetBrowser::kFavoritesPath));
    };
    openOnFavourites();
    bool dark = false;
    for (auto _ : state)
    {
        if (firstOfOpening)
        {
            state.PauseTiming();
            openOnFavourites();
            state.ResumeTiming();
        }
        browser->setActiveTags (dark ? juce::StringArray ("Dark") : juce::StringArray ("Lead", "FX"));
        dark = !dark;
        benchmark::DoNotOptimize (browser->getFilteredNames().size());
    }
}
BENCHMARK (browserFilterChange)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
} // namespace
