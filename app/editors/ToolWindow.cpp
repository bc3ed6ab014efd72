#include "editors/ToolWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QMargins>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPixmap>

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
    event.ignore();
    WindowFrame(window).hide();
}

void SetButtonPicture(QAbstractButton& button, const std::filesystem::path& programFolder, const QString& name)
{
    const QPixmap picture(QString::fromStdString((programFolder / name.toStdString()).string()));
    button.setIcon(QIcon(picture));
    // The picture fills the button less a small border.
    constexpr int border = 4;
    button.setIconSize(
        picture.size().scaled(button.size().shrunkBy(QMargins(border, border, border, border)), Qt::KeepAspectRatio));
}

QFrame* NewSwatch(QWidget* parent, const QColor& colour, const QString& objectName)
{
    auto* swatch = new QFrame(parent);
    swatch->setObjectName(objectName);
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
    return swatch;
}

} // namespace tervale::app
