// Small helpers for tests that look at where the editor's windows stand.
#pragma once

#include <QMdiSubWindow>
#include <QRect>
#include <QWidget>

#include <string>

namespace tervale::app::test {

// The frame the document area gives a child window.
inline QMdiSubWindow* FrameOf(QWidget* window)
{
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

// A rectangle as "x,y wxh", for failure messages.
inline std::string Show(const QRect& rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
           std::to_string(rect.height());
}

} // namespace tervale::app::test
