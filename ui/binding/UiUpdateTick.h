#pragma once

#include "plugin/EditorView.h"
#include "state/StateManager.h"

#include <cstdint>
#include <functional>

/** One pass of the editor's 16 ms interface update: the only consumer of the state manager's change
    flags. It runs the registered callbacks of at most 32 dirty parameters per pass, round-robin,
    and passes the preset-name, update-notice and performance-gate news to the editor's hooks. */
class UiUpdateTick
{
public:
    /** What the editor does with the news; an empty hook is skipped. */
    struct Hooks
    {
        std::function<void()> presetDisplay; ///< redraw the preset name
        std::function<void()> updateNotice;  ///< refresh the update notice
        std::function<void()> sendButtons;   ///< repaint the nine effect-send buttons
    };

    /** Dirty parameters whose callbacks run in one pass at most. */
    static constexpr int kMaxIndicesPerTick = 32;

    explicit UiUpdateTick (StateManager& manager);

    /** `processor` gives the being-destroyed flag and the send gates; an empty view has neither. */
    UiUpdateTick (StateManager& manager, Hooks hooks, EditorView processor);

    /** One pass; does nothing while `editorClosing` or the processor is being destroyed. */
    void run (bool editorClosing = false);

    /** The next parameter index a pass starts from. */
    size_t getRoundRobinPosition() const noexcept { return position; }

private:
    void runParameterCallbacks();
    void runCallbacksOf (size_t index);
    void checkPerformanceGates();

    StateManager& manager;
    Hooks hooks;
    EditorView processor;
    size_t position = 0;
    uint16_t lastGateMask = 0;
};
