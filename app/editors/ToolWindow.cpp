/*
 * Holds the helpers the tool windows share: finding and hiding a window's frame, and making
 * picture buttons and colour swatches.
 */
#include "editors/ToolWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPixmap>
#include <QToolButton>

#include "startup/PicturePreload.h"

namespace tervale::app {

QWidget& WindowFrame(QWidget& window)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget())) {
        return *frame;
    }
    return window;
}

void HideInsteadOfClosing(QWidget& window, QCloseEvent& event)
{
    // Ignoring the event stops Qt from closing the window. The frame is what gets hidden, since
    // hiding the inner widget alone would leave an empty frame.
    event.ignore();
    WindowFrame(window).hide();
}

QToolButton* NewPictureButton(QWidget* parent, const QString& objectName, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

std::filesystem::path LargePicture(const QString& name)
{
    const QString stem = name.left(name.lastIndexOf(QLatin1Char('.')));
    const QString suffix = name.mid(stem.size());
    return (QStringLiteral(":/tervale/") + stem + QStringLiteral("@2x") + suffix).toStdString();
}

bool SetButtonPicture(QAbstractButton& button, const std::filesystem::path& programFolder, const QString& name)
{
    const QPixmap picture = LoadPicture(programFolder / name.toStdString());
    if (picture.isNull()) {
        // Clears any earlier picture, so the button does not keep an outdated one.
        button.setIcon(QIcon());
        return false;
    }
    QIcon icon(picture);
    const QPixmap large = LoadPicture(LargePicture(name));
    if (!large.isNull()) {
        icon.addPixmap(large);
    }
    button.setIcon(icon);
    // The size comes from the plain picture, so the larger one adds sharpness without making the
    // button bigger.
    button.setIconSize(picture.size());
    return true;
}

QFrame* NewSwatch(QWidget* parent, const QColor& colour, const QString& objectName)
{
    auto* swatch = new QFrame(parent);
    swatch->setObjectName(objectName);
    // A child widget does not paint its own background by default; without this the palette colour
    // would not show.
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
    return swatch;
}

} // namespace tervale::app
