// Renders the interface's pieces to PNG files, so anyone can look at them without a host:
//     vortell_snapshots [output folder]      (default: <build folder>/snapshots)
// Each picture is written at 1× and 2×, and each folder gets a contact sheet (sheet@2x.png).
// A new picture is one line in a snapshot function: out.add ("folder/name", component).
#include "ControlSnapshots.h"
#include "EditorSnapshots.h"
#include "EqSnapshots.h"
#include "FxSnapshots.h"
#include "PresetSnapshots.h"
#include "ReadmeSnapshot.h"
#include "SnapshotWriter.h"
#include "VisualizerSnapshots.h"

#include "state/StateTestSupport.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File root (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                    : juce::File (VORTELL_SNAPSHOT_DIR));

    // The pictures never read or write a user's preset folder.
    const auto presetsRoot = juce::File::createTempFile ("vortell-snapshot-presets");
    StateManager::setPresetsRootOverride (presetsRoot);
    bool ok = true;
    {
        TestProcessor processor (presetsRoot);
        SnapshotWriter out (root);
        addControlSnapshots (out, *processor.manager);
        addEditorSnapshots (out);
        addFxSnapshots (out);
        addVisualizerSnapshots (out);
        addEqSnapshots (out);
        addPresetSnapshots (out);
        addReadmeSnapshot (out);
        ok = out.finish();
        std::cout << out.getWrittenFiles().size() << " pictures in " << root.getFullPathName() << "\n";
    }
    presetsRoot.deleteRecursively();
    return ok ? 0 : 1;
}
