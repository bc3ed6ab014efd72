#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "history/Step.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

namespace tervale::history {

// The undo history of the level the editor holds: a list of named steps and
// the position between those done and those undone.
//
// Recording keeps a copy of the level as of the end of the last step (the
// committed content). Begin(name) notes the selection; End() compares the
// level with the committed copy and records what differs as one step, or
// nothing when nothing did. Begin/End pairs nest, and only the outermost pair
// makes a step under its own name, so a command that runs others (the random
// level generator running the filters) is one step, and so is a brush stroke
// from the button's press (Begin) to its release (End). A change made outside
// any Begin/End is not lost: it goes into the next step that compares its part
// of the level, and undoing that step takes it back too.
//
// Undo and Redo put the level's heights, object slots (every byte) and level
// variables back exactly as they were before or after the step, with the
// selection, and redraw the map through the host.
class History {
public:
    // Oldest steps are dropped once the steps hold more than this.
    static constexpr std::size_t DefaultByteLimit = std::size_t{64} << 20U;

    // Starts empty, with the level as it is now as the committed content.
    History(shell::ProgramState& state, shell::Host& host);

    // Starts recording a step. The parts name what the command can change
    // (a brush stroke only heights), which spares comparing the others at its
    // end; nested Begins add their parts to the outermost one's.
    void Begin(std::string name, Parts parts = Parts::All);
    // Renames the step being recorded, for a gesture whose kind shows only
    // as it goes on.
    void Rename(std::string name);
    // Ends a Begin; the outermost records the step. True when a step was recorded.
    bool End();
    // Begin and End at once: records what changed since the last step, for
    // edits that are made first and named afterwards (typing into a box,
    // recorded when the focus leaves it).
    bool Record(std::string name, Parts parts = Parts::All);
    bool Recording() const { return m_depth > 0; }

    bool CanUndo() const { return m_depth == 0 && m_position > 0; }
    bool CanRedo() const { return m_depth == 0 && m_position < m_steps.size(); }
    // Names of the step Undo and Redo would act on, empty when none.
    std::string UndoName() const;
    std::string RedoName() const;
    // Each returns false, changing nothing, when there is no step to act on
    // or a step is being recorded.
    bool Undo();
    bool Redo();

    // Forgets every step and takes the level as it is now as the committed
    // content, which counts as saved: for a level just opened or created.
    void Clear();
    // The level as it is now is what its files hold.
    void MarkClean();
    // Whether the steps done are exactly those done when the level was last
    // saved (or opened). False once the saved state's steps were dropped or
    // replaced by others.
    bool IsClean() const { return m_clean == m_position; }

    std::size_t StepCount() const { return m_steps.size(); }
    std::size_t UndoCount() const { return m_position; }
    // Bytes the steps hold, and the limit past which the oldest are dropped.
    std::size_t Bytes() const { return m_bytes; }
    std::size_t ByteLimit() const { return m_byteLimit; }
    void SetByteLimit(std::size_t bytes);

private:
    void DropRedoSteps();
    void DropOldSteps();

    shell::ProgramState& m_state;
    shell::Host& m_host;
    LevelContent m_committed;
    std::deque<Step> m_steps;
    std::size_t m_position = 0;
    std::optional<std::size_t> m_clean = 0;
    std::size_t m_bytes = 0;
    std::size_t m_byteLimit = DefaultByteLimit;
    int m_depth = 0;
    std::string m_name;
    Parts m_parts = Parts::All;
    Selection m_selectionAtBegin;
};

} // namespace tervale::history
