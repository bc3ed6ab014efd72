/*
 * Turns events caught by an event filter into calls on the selection editor. In unit mode the
 * picture's pointer events go to PointerEvent and the map window's key presses to KeyEvent; true
 * keeps an event from its widget, false lets it through. A box drag lives in m_bandFrom from the
 * Shift press to the left release, and m_pointer carries the last pointer place over to pasting.
 */
#include "mapview/ObjectSelectionTool.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>

#include "mapview/FrmMap.h"
#include "mapview/MapEditing.h"

namespace tervale::app {
namespace {

constexpr int CellPixels = 4;
// Position units: two to a cell.
constexpr int CellUnits = 2;
constexpr int ShiftCells = 8;

// Cells count from 1: pixels 0 to 3 give 1, pixel 4 gives 2. The clamp matters because a drag can
// end outside the picture, where the pixel is negative or too large.
int CellOf(int pixel)
{
    return std::clamp(pixel / CellPixels + 1, 1, level::HeightMap::Size);
}

} // namespace

ObjectSelectionTool::ObjectSelectionTool(FrmMap& map, shell::ProgramState& state, shell::Host& host,
                                         editors::SelectionEditor& selection, mapview::ObjectEditorLink& editor)
    : QObject(&map), m_map(map), m_state(state), m_host(host), m_selection(selection), m_editor(editor)
{
    setObjectName(QStringLiteral("objectSelectionTool"));
    // A child of the picture, so its geometry is in the same widget pixels that WidgetRect
    // returns.
    m_band = new QRubberBand(QRubberBand::Rectangle, map.PictureFront());
    m_band->setObjectName(QStringLiteral("selectionBox"));
    m_watchedMap = &map;
    m_watchedPicture = map.PictureFront();
    map.installEventFilter(this);
    map.PictureFront()->installEventFilter(this);
}

bool ObjectSelectionTool::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool pointer =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if ((!pointer && type != QEvent::KeyPress) || m_state.Map.Mode != mapview::EditMode::Unit) {
        return false;
    }
    if (pointer && watched == m_watchedPicture) {
        return PointerEvent(*event);
    }
    if (!pointer && watched == m_watchedMap) {
        return KeyEvent(static_cast<QKeyEvent&>(*event));
    }
    return false;
}

bool ObjectSelectionTool::PointerEvent(QEvent& event)
{
    const QEvent::Type type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto& mouse = static_cast<QMouseEvent&>(event);
    const QPoint at = m_map.PictureFront()->PicturePixel(mouse.position());
    // Stored before any branch, so events passed on to the map window also update the place where
    // Ctrl+V pastes.
    m_pointer = at;
    const Qt::KeyboardModifiers modifiers = mouse.modifiers();
    if (type == QEvent::MouseButtonPress && mouse.button() == Qt::LeftButton) {
        // Tested before Ctrl, so Ctrl+Shift starts a box and does not toggle an object.
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            m_bandFrom = at;
            ShowBand(at);
            m_band->show();
            return true;
        }
        if (modifiers.testFlag(Qt::ControlModifier)) {
            // The hover rules find the object, as a plain click would.
            mapview::EditObjectsAt(m_state, m_editor, m_host, at.x(), at.y(), mapview::NoButton);
            // Reads HoverObject, so the call above has to come first.
            m_selection.Toggle(m_state.Map.HoverObject);
            Done();
            return true;
        }
        if (!m_state.Map.SelectedObjects.Empty()) {
            // A plain click selects one object, as it always has: the group goes.
            m_state.Map.SelectedObjects.Clear();
        }
        // The press still goes on to the map window, which does the single-object picking.
        return false;
    }
    // Without a box under way, moves, releases and other buttons' presses belong to the map
    // window.
    if (!m_bandFrom) {
        return false;
    }
    if (type == QEvent::MouseMove) {
        ShowBand(at);
        return true;
    }
    if (mouse.button() == Qt::LeftButton) {
        // Corners go in drag order, unsorted: from pixel (10, 5) to (21, 3) gives cells 3, 2 and
        // 6, 1.
        const editors::CellBox box{CellOf(m_bandFrom->x()), CellOf(m_bandFrom->y()), CellOf(at.x()), CellOf(at.y())};
        m_bandFrom.reset();
        m_band->hide();
        // Ctrl counts as held at the release, not at the press.
        m_selection.SelectBox(box, modifiers.testFlag(Qt::ControlModifier) ? editors::SelectMode::Add
                                                                           : editors::SelectMode::Replace);
        Done();
    }
    return true;
}

bool ObjectSelectionTool::KeyEvent(QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    // In position units: 1 × 2 = 2 for a plain arrow, 8 × 2 = 16 with Shift.
    const int step = (modifiers.testFlag(Qt::ShiftModifier) ? ShiftCells : 1) * CellUnits;
    const int key = event.key();
    // Escape, Ctrl+A and Ctrl+V are left out because they make sense with nothing selected.
    const bool onSelection = key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right ||
                             key == Qt::Key_Up || key == Qt::Key_Down || (control && key == Qt::Key_C);
    if (onSelection && m_selection.CurrentCount() == 0) {
        return false; // nothing to act on: the keys do what they did before
    }
    switch (key) {
    case Qt::Key_Escape: m_selection.ClearSelection(); break;
    case Qt::Key_Delete: {
        const int count = m_selection.CurrentCount();
        m_host.SetStatusText("Deleting " + std::to_string(count) + (count == 1 ? " object" : " objects"));
        m_selection.Delete();
        break;
    }
    case Qt::Key_Left: m_selection.Move(-step, 0); break;
    case Qt::Key_Right: m_selection.Move(step, 0); break;
    case Qt::Key_Up: m_selection.Move(0, -step); break;
    case Qt::Key_Down: m_selection.Move(0, step); break;
    case Qt::Key_A:
        if (!control) {
            return false; // a typed letter: the prompt's
        }
        m_selection.SelectAll();
        break;
    case Qt::Key_C:
        if (!control) {
            return false;
        }
        m_selection.Copy();
        // Skips Done, as copying leaves both selection and level as they were.
        return true;
    case Qt::Key_V:
        if (!control) {
            return false;
        }
        if (m_pointer) {
            // The pointer's place on the position scale, as the picker reads it.
            m_selection.PasteAt((m_pointer->x() + 2) / 2, (m_pointer->y() + 2) / 2);
        } else {
            // No pointer event seen yet: paste in the first cell.
            m_selection.Paste(CellUnits, CellUnits);
        }
        break;
    default: return false;
    }
    Done();
    return true;
}

// Needs m_bandFrom set. Normalizing allows drags up or left, and the extra pixel makes a press
// without movement show 2 × 2 picture pixels.
void ObjectSelectionTool::ShowBand(QPoint to)
{
    const QRect picture = QRect(*m_bandFrom, to).normalized().adjusted(0, 0, 1, 1);
    m_band->setGeometry(m_map.PictureFront()->WidgetRect(picture));
}

void ObjectSelectionTool::Done()
{
    m_editor.UpdateInfo();
    // An empty std::function throws when called, so an unset callback is skipped.
    if (Changed) {
        Changed();
    }
}

} // namespace tervale::app
