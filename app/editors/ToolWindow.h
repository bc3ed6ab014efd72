#pragma once

#include <QRect>
#include <QString>

#include <filesystem>

#include "shell/Twips.h"

class QAbstractButton;
class QCloseEvent;
class QToolButton;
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

// A picture button: a flat button whose face is its picture (see
// SetButtonPicture), named by its tool tip.
QToolButton* NewPictureButton(QWidget* parent, const QString& objectName, const QString& toolTip);

// Gives a picture button the picture file `name` from the program folder at
// the picture's own size, together with the twice-as-large drawing built into
// the program ("name@2x") for high-density screens. A missing picture leaves
// the button blank; it is read again when this is called again, so a button
// made before the first run unpacked its pictures can get them afterwards.
// Returns whether the picture was found.
bool SetButtonPicture(QAbstractButton& button, const std::filesystem::path& programFolder, const QString& name);
// The program's own sharper copy of a button picture, for screens of high
// density: "ok.gif" gives ":/tervale/ok@2x.gif".
std::filesystem::path LargePicture(const QString& name);

// A filled rectangle in one colour, with no behaviour.
QFrame* NewSwatch(QWidget* parent, const QColor& colour, const QString& objectName);

} // namespace tervale::app
