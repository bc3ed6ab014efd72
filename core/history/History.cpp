/*
 * Keeps the steps in one deque split at a position: those before it are done, those from it on can
 * be redone. Recording, undoing and redoing also bring the committed copy along, because the next
 * capture compares the level with it. Dropping steps at either end adjusts the byte total, and the
 * position and clean mark where they are affected.
 */
#include "history/History.h"

#include <utility>

namespace tervale::history {

History::History(shell::ProgramState& state, shell::Host& host)
    : m_state(state), m_host(host), m_committed(LevelContent::Of(state.Level))
{
}

void History::Begin(std::string name, Parts parts)
{
    if (m_depth++ == 0) {
        m_name = std::move(name);
        m_parts = parts;
        m_selectionAtBegin = Selection::Of(m_state.Map);
    } else {
        m_parts = m_parts | parts;
    }
}

void History::Rename(std::string name)
{
    if (m_depth > 0) {
        m_name = std::move(name);
    }
}

bool History::End()
{
    // An End without a Begin stops at the first test, so the depth never goes below zero.
    if (m_depth == 0 || --m_depth > 0) {
        return false;
    }
    // The step before the position is passed so that equal slot sets can be shared with it rather
    // than stored again.
    Step step = Step::Capture(std::move(m_name), m_parts, m_committed, m_state.Level, m_selectionAtBegin,
                              Selection::Of(m_state.Map), m_position > 0 ? &m_steps[m_position - 1] : nullptr);
    m_name.clear();
    if (step.Empty()) {
        return false;
    }
    // Redo steps go only once something is known to have changed, so a command without effect
    // leaves them available.
    DropRedoSteps();
    // Committing must follow the capture, which needs the old content to find the differences.
    step.Commit(m_state.Level, m_committed);
    m_bytes += step.Bytes();
    m_steps.push_back(std::move(step));
    ++m_position;
    DropOldSteps();
    return true;
}

bool History::Record(std::string name, Parts parts)
{
    Begin(std::move(name), parts);
    return End();
}

std::string History::UndoName() const
{
    return m_position > 0 ? m_steps[m_position - 1].Name() : std::string();
}

std::string History::RedoName() const
{
    return m_position < m_steps.size() ? m_steps[m_position].Name() : std::string();
}

bool History::Undo()
{
    if (!CanUndo()) {
        return false;
    }
    // With three steps done, this takes index 2 and leaves the position at 2, where Redo finds the
    // same step.
    const Step& step = m_steps[--m_position];
    step.Apply(true, m_state.Level, m_committed, m_state.Map);
    m_host.RedrawMap();
    return true;
}

bool History::Redo()
{
    if (!CanRedo()) {
        return false;
    }
    const Step& step = m_steps[m_position++];
    step.Apply(false, m_state.Level, m_committed, m_state.Map);
    m_host.RedrawMap();
    return true;
}

void History::Clear()
{
    m_steps.clear();
    m_position = 0;
    m_clean = 0;
    m_bytes = 0;
    // This also abandons a recording in progress, whose End then returns false.
    m_depth = 0;
    m_name.clear();
    m_committed = LevelContent::Of(m_state.Level);
}

void History::MarkClean()
{
    m_clean = m_position;
}

void History::SetByteLimit(std::size_t bytes)
{
    m_byteLimit = bytes;
    DropOldSteps();
}

void History::DropRedoSteps()
{
    if (m_clean && *m_clean > m_position) {
        m_clean.reset(); // the saved state was undone and is now replaced
    }
    while (m_steps.size() > m_position) {
        m_bytes -= m_steps.back().Bytes();
        m_steps.pop_back();
    }
}

void History::DropOldSteps()
{
    // The newest step stays whatever it holds, so the last command can always
    // be undone. With every step undone (a limit lowered then), the steps
    // farthest from the level go first: those are the last to redo.
    while (m_bytes > m_byteLimit && m_steps.size() > 1) {
        if (m_position == 0) {
            m_bytes -= m_steps.back().Bytes();
            m_steps.pop_back();
            // The mark counts done steps, so it may equal the size: going from three steps to two
            // loses a mark of 3 but keeps one of 2.
            if (m_clean && *m_clean > m_steps.size()) {
                m_clean.reset();
            }
            continue;
        }
        m_bytes -= m_steps.front().Bytes();
        m_steps.pop_front();
        --m_position;
        if (m_clean) {
            // Indices shift down with the front step gone, so a mark of 2 becomes 1. A mark of 0
            // stood for the level before that step, which undoing can no longer reach.
            m_clean = *m_clean > 0 ? std::optional<std::size_t>(*m_clean - 1) : std::nullopt;
        }
    }
}

} // namespace tervale::history
