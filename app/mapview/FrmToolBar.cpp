/*
 * Builds two picture buttons that act as one choice between landscape and unit editing. A click
 * sets the mode in the main window, redraws the map and shows or hides the object editor window to
 * match. ShowMode only marks the button of a given mode and changes nothing else.
 */
#include "mapview/FrmToolBar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include "shell/MdiMain.h"
#include "shell/QtHost.h"
#include "startup/PicturePreload.h"

namespace tervale::app {

FrmToolBar::FrmToolBar(MdiMain& main, QWidget* parent) : QWidget(parent), m_main(main)
{
    setObjectName(QStringLiteral("frmToolBar"));
    setWindowTitle(QStringLiteral("Tools"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The button of the mode that is on stands out in the selection colour.
    setStyleSheet(QStringLiteral("QToolButton#Toolbar { padding: 3px; border: 1px solid palette(mid); "
                                 "border-radius: 3px; }"
                                 "QToolButton#Toolbar:checked { background-color: palette(highlight); "
                                 "border: 1px solid palette(dark); }"));
    // The pictures belong to the window, so they come from the program itself.
    const struct {
        const char* picture;
        const char* tooltip;
    } buttons[] = {
        {":/tervale/toolbar1.gif", "Edit landscape"},
        {":/tervale/toolbar2.gif", "Edit units (trees, buildings etc)"},
    };
    for (int index = 0; index < 2; ++index) {
        auto* button = new QToolButton(this);
        // Both buttons share this name because the style sheet selects them by it; the Index
        // property tells them apart.
        button->setObjectName(QStringLiteral("Toolbar"));
        button->setProperty("Index", index);
        // The picture at its own size, the button around it.
        button->setIconSize(QSize(32, 32));
        button->setIcon(QIcon(LoadPicture(buttons[index].picture)));
        button->setToolTip(QString::fromUtf8(buttons[index].tooltip));
        button->setCheckable(true);
        // Buttons with the same parent and this flag release each other, so one of them is checked
        // at a time.
        button->setAutoExclusive(true);
        connect(button, &QToolButton::clicked, this, [this, index] { Toolbar_Click(index); });
        layout->addWidget(button);
        m_toolbar[static_cast<std::size_t>(index)] = button;
    }
    // Has to follow the loop, since ShowMode reads the button pointers stored there, which are
    // null until then.
    ShowMode(mapview::EditMode::Unit);
}

void FrmToolBar::Form_Load()
{
    MdiMain::HideChild(m_main.Tools().frmUnit);
}

void FrmToolBar::Toolbar_Click(int index)
{
    // The mode is set before the redraw because the picture is drawn for the mode in force. An
    // index other than 0 counts as unit editing.
    if (index == 0) {
        m_main.SetMode(mapview::EditMode::Landscape);
        m_main.mnuRedraw_Click();
        MdiMain::HideChild(m_main.Tools().frmUnit);
    } else {
        m_main.SetMode(mapview::EditMode::Unit);
        MdiMain::ShowChild(m_main.Tools().frmUnit);
        m_main.Host().RedrawMap();
    }
}

void FrmToolBar::ShowMode(mapview::EditMode mode)
{
    // setChecked does not send clicked, so this does not lead back into Toolbar_Click.
    Toolbar(mode == mapview::EditMode::Landscape ? 0 : 1)->setChecked(true);
}

} // namespace tervale::app
