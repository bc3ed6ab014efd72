#pragma once

#include <QRect>
#include <QString>

#include <filesystem>

#include "shell/Twips.h"

class QAbstractButton;
class QCloseEvent;
class QColor;
class QFrame;
class QWidget;

namespace tervale::app {

// A rectangle laid out in twips, in pixels.
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// The widget that stands for a tool window on screen: the multiple-document
// frame around it when it lives in one, else the widget itself. Showing,
// hiding and minimising act on this.
QWidget& WindowFrame(QWidget& window);

// A tool window that is closed by the user is hidden instead, frame and all,
// so it keeps its state and can be shown again.
void HideInsteadOfClosing(QWidget& window, QCloseEvent& event);

// Gives a picture button the picture file `name` from the program folder,
// scaled into the button. A missing picture leaves the button blank.
void SetButtonPicture(QAbstractButton& button, const std::filesystem::path& programFolder, const QString& name);

// A filled rectangle in one colour, with no behaviour.
QFrame* NewSwatch(QWidget* parent, const QColor& colour, const QString& objectName);

} // namespace tervale::app
