/*
 * Puts a kept window layout back and captures the current one, matching child windows to their
 * entries by object name. ShowMainWindow fits the main window to the screens present now. Watch
 * installs an event filter that calls PlaceKept on a frame's first show, so it has to be called
 * before that show. With no kept layout the main window is maximised and child frames are left
 * alone. Capture reads the live windows and ignores the kept layout.
 */
#include "shell/WindowPlaces.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "mapview/FrmMap.h"

namespace tervale::app {

layout::Rect ToLayout(const QRect& rect)
{
    // Width rather than right(): QRect counts its right edge inclusively, so x 10 with width 100
    // gives right() 109.
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QRect ToQt(const layout::Rect& rect)
{
    return {rect.X, rect.Y, rect.Width, rect.Height};
}

std::vector<layout::Rect> AvailableScreens()
{
    std::vector<layout::Rect> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        screens.push_back(ToLayout(primary->availableGeometry()));
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        // The primary screen is already in front; adding it again would list it twice.
        if (screen != primary) {
            screens.push_back(ToLayout(screen->availableGeometry()));
        }
    }
    return screens;
}

bool IsFixedSize(const QMdiSubWindow& frame)
{
    return (frame.layout() && frame.layout()->sizeConstraint() == QLayout::SetFixedSize) ||
           frame.minimumSize() == frame.maximumSize();
}

WindowPlaces::WindowPlaces(QMdiArea& area, std::optional<layout::WindowLayout> kept, QObject* parent)
    : QObject(parent), m_area(area), m_kept(std::move(kept))
{
}

void WindowPlaces::ShowMainWindow(QMainWindow& window, const QRect& screenArea) const
{
    if (!m_kept) {
        // Without a window manager nothing maximises the window: it then
        // takes the screen as it is placed here.
        window.setGeometry(screenArea);
        window.showMaximized();
        return;
    }
    const std::vector<layout::Rect> screens = AvailableScreens();
    const QRect place = ToQt(layout::ClampToScreens(m_kept->Main, screens));
    if (m_kept->MainMaximized) {
        // The screen under the centre of the kept place is the one maximised on; if the centre
        // falls on none, screenArea stands in.
        const QScreen* screen = QGuiApplication::screenAt(place.center());
        window.setGeometry(screen ? screen->availableGeometry() : screenArea);
        window.showMaximized();
        return;
    }
    window.setGeometry(place);
    window.show();
    // The frame a window manager adds is known once the window is shown: the
    // frame, not only the window inside it, comes onto the screen.
    const QRect frame = window.frameGeometry();
    const QRect clamped = ToQt(layout::ClampToScreens(ToLayout(frame), screens));
    if (clamped != frame) {
        // Each edge of the inner geometry shifts by what clamping did to the same frame edge. If
        // the frame goes from x 900 to 880 at the same width, left and right both change by -20
        // and the window keeps its size.
        window.setGeometry(window.geometry().adjusted(clamped.left() - frame.left(), clamped.top() - frame.top(),
                                                      clamped.right() - frame.right(),
                                                      clamped.bottom() - frame.bottom()));
    }
}

bool WindowPlaces::PlaceKept(QMdiSubWindow& frame) const
{
    if (!m_kept || !frame.widget()) {
        return false;
    }
    const std::optional<layout::Rect> kept = m_kept->ChildFrame(frame.widget()->objectName().toStdString());
    if (!kept) {
        return false;
    }
    const bool fixed = IsFixedSize(frame);
    layout::Rect place = *kept;
    // A fixed-size frame keeps its present size, and this must be set before clamping so that the
    // position suits the real size.
    if (fixed) {
        place.Width = frame.width();
        place.Height = frame.height();
    }
    place = layout::ClampInto(place, ToLayout(m_area.viewport()->rect()), fixed);
    if (!fixed) {
        frame.resize(place.Width, place.Height);
    }
    frame.move(place.X, place.Y);
    return true;
}

void WindowPlaces::Watch(QMdiSubWindow& frame)
{
    if (m_kept) {
        frame.installEventFilter(this);
    }
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(watched)) {
            // Once: after that the window stays where the user puts it.
            frame->removeEventFilter(this);
            PlaceKept(*frame);
        }
    }
    // The base class returns false, so the frame still receives its show event.
    return QObject::eventFilter(watched, event);
}

layout::WindowLayout WindowPlaces::Capture(const QMainWindow& window, const QMdiArea& area, const FrmMap& map)
{
    layout::WindowLayout captured;
    captured.MainMaximized = window.isMaximized();
    const QRect normal = window.normalGeometry();
    // While maximised, geometry() is the screen-filling size; the normal geometry keeps the place
    // to return to.
    captured.Main = ToLayout(captured.MainMaximized && normal.isValid() ? normal : window.geometry());
    for (const QMdiSubWindow* frame : area.subWindowList()) {
        // The object name is the key PlaceKept looks up, so an unnamed window could not be found
        // again.
        if (frame->isVisible() && frame->widget() && !frame->widget()->objectName().isEmpty()) {
            captured.Children.push_back({frame->widget()->objectName().toStdString(), ToLayout(frame->geometry())});
        }
    }
    captured.Zoom = map.ZoomPercent();
    const QPoint scroll = map.ScrollPosition();
    captured.ScrollX = std::max(scroll.x(), 0);
    captured.ScrollY = std::max(scroll.y(), 0);
    return captured;
}

} // namespace tervale::app
