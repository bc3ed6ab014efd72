#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

#include "editors/SelectionEditor.h"
#include "mapview/ObjectEditorLink.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

class QKeyEvent;
class QRubberBand;

namespace tervale::app {

class FrmMap;

// Many objects on the map in unit mode, beside the single-object picking the
// map window does: it watches the map window's keys and its picture's pointer
// and takes only the gestures that are its own, so a click without Shift or
// Ctrl and every typed character reach the map window as before.
//
//   Shift + left drag     selects the objects in the box (with Ctrl: adds them)
//   Ctrl + left click     adds the object under the pointer, or takes it out
//   Ctrl+A, Escape        selects every object, none
//   Delete                deletes the selection
//   arrows                move it one cell (with Shift: eight)
//   Ctrl+C, Ctrl+V        copy it, paste the copy at the pointer
class ObjectSelectionTool final : public QObject {
public:
    ObjectSelectionTool(FrmMap& map, shell::ProgramState& state, shell::Host& host, editors::SelectionEditor& selection,
                        mapview::ObjectEditorLink& editor);

    // Called after the selection or the level changed, for the undo items,
    // the unsaved-changes marker and the object editor.
    std::function<void()> Changed;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PointerEvent(QEvent& event);
    bool KeyEvent(QKeyEvent& event);
    void ShowBand(QPoint to);
    void Done();

    FrmMap& m_map;
    // The watched objects, compared by address alone: the filter also sees
    // the events of the map window's destruction, when it is no FrmMap any more.
    const QObject* m_watchedMap = nullptr;
    const QObject* m_watchedPicture = nullptr;
    shell::ProgramState& m_state;
    shell::Host& m_host;
    editors::SelectionEditor& m_selection;
    mapview::ObjectEditorLink& m_editor;
    QRubberBand* m_band = nullptr;
    std::optional<QPoint> m_bandFrom; // picture pixel where a box drag began
    std::optional<QPoint> m_pointer;  // picture pixel last under the pointer
};

} // namespace tervale::app
