#pragma once

#include <QObject>
#include <QRect>

#include <optional>
#include <vector>

#include "layout/WindowLayout.h"

class QMdiArea;
class QMainWindow;
class QMdiSubWindow;

namespace tervale::app {

class FrmMap;

layout::Rect ToLayout(const QRect& rect);
QRect ToQt(const layout::Rect& rect);
// The parts of the screens that windows may take, the primary screen first.
std::vector<layout::Rect> AvailableScreens();
// Whether a child window's frame keeps the size its window gives it.
bool IsFixedSize(const QMdiSubWindow& frame);

// The window layout kept from the last run and what puts it back: the main
// window on the screens that exist now, and each child window, when first
// shown, into the document area as it is now.
class WindowPlaces final : public QObject {
public:
    WindowPlaces(QMdiArea& area, std::optional<layout::WindowLayout> kept, QObject* parent = nullptr);

    const std::optional<layout::WindowLayout>& Kept() const { return m_kept; }

    // Shows the main window where it was kept, clamped to the screens, or
    // maximised on `screenArea` on a first start.
    void ShowMainWindow(QMainWindow& window, const QRect& screenArea) const;
    // Moves a child window's frame to its kept place, brought into the
    // document area; false when no place is kept for it.
    bool PlaceKept(QMdiSubWindow& frame) const;
    // The frame takes its kept place the first time it is shown.
    void Watch(QMdiSubWindow& frame);

    // The layout as it is now: the main window, the child windows shown, and
    // the map's zoom and scroll position.
    static layout::WindowLayout Capture(const QMainWindow& window, const QMdiArea& area, const FrmMap& map);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea& m_area;
    std::optional<layout::WindowLayout> m_kept;
};

} // namespace tervale::app
