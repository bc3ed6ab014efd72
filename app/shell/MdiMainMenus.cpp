// The main window's menu tree and status bar.
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include "mapview/FrmMap.h"
#include "shell/MdiMain.h"
#include "shell/QtHost.h"

namespace tervale::app {

// A null parent puts the menu on the window's menu bar; otherwise it becomes a submenu of parent.
// The menu and its menuAction are separate QObjects, so both get the name and a lookup by object
// name works for a QMenu as well as for a QAction.
QMenu* MdiMain::NewMenu(QMenu* parent, const char* caption, const char* name)
{
    QMenu* menu = parent ? parent->addMenu(QString::fromUtf8(caption)) : menuBar()->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromUtf8(name));
    menu->menuAction()->setObjectName(QString::fromUtf8(name));
    return menu;
}

// The item belongs to menu, so the returned pointer is good for as long as the menu lives. Callers
// use it to add shortcuts or make the item checkable.
QAction* MdiMain::NewItem(QMenu* menu, const char* caption, const char* name, std::function<void()> onClick)
{
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromUtf8(name));
    // The slot takes no argument, so the checked flag of triggered is dropped. Qt flips a
    // checkable item before it emits triggered, so a handler that asks isChecked() gets the new
    // state. With this window as context, the connection ends when the window does.
    connect(item, &QAction::triggered, this, [onClick = std::move(onClick)] { onClick(); });
    return item;
}

void MdiMain::NewSeparator(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QString::fromUtf8(name));
}

// Each builder appends its menu to the bar, so the order of the calls is the order on screen, and
// a second run would add every menu again. The builders use m_frmMap only inside click handlers,
// so it need not be set before the first click.
void MdiMain::BuildMenus()
{
    BuildFileMenu();
    BuildModeMenu();
    BuildEditMenu();
    BuildViewMenu();
    BuildActionsMenu();
    BuildHelpMenu();
}

void MdiMain::BuildFileMenu()
{
    QMenu* file = NewMenu(nullptr, "&File", "mnuFile");
    // Shortcuts are Ctrl combinations and function keys only: every typed
    // letter belongs to the map window's hidden prompt.
    NewItem(file, "&Save", "mnuSave", [this] { mnuSave_Click(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    NewItem(file, "&Open...", "mnuOpen", [this] { mnuOpen_Click(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    NewItem(file, "&New level...", "mnuNew", [this] { mnuNew_Click(); });
    NewItem(file, "Save &As...", "mnuSaveAs", [this] { mnuSaveAs_Click(); });
    m_mnuRecent = NewMenu(file, "Recent levels", "mnuRecent");
    NewItem(file, "&Import heightmap...", "mnuImportHeightmap", [this] { mnuImportHeightmap_Click(); });
    NewItem(file, "E&xport heightmap...", "mnuExportHeightmap", [this] { mnuExportHeightmap_Click(); });
    NewItem(file, "Export map &picture...", "mnuExportMapPicture", [this] { mnuExportMapPicture_Click(); });
    NewSeparator(file, "streepzoveel01");
    NewItem(file, "&Check for new version...", "mnuCheckNewVersion", [this] { mnuCheckNewVersion_Click(); });
    NewSeparator(file, "mnuStreep1");
    NewItem(file, "&Exit", "mnuExit", [this] { mnuExit_Click(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MdiMain::BuildModeMenu()
{
    QMenu* mode = NewMenu(nullptr, "&Mode", "mnuMode");
    // The handlers set the checks themselves, so a click never clears an item.
    m_mnuEditUnit = NewItem(mode, "&Unit editor", "mnuEditUnit", [this] { mnuEditUnit_Click(); });
    m_mnuEditMap = NewItem(mode, "&Map editor", "mnuEditMap", [this] { mnuEditMap_Click(); });
    m_mnuEditUnit->setCheckable(true);
    m_mnuEditMap->setCheckable(true);
    // setChecked emits toggled but not triggered, so the starting mode is marked without running
    // mnuEditUnit_Click. The two items share no action group: checking one does not clear the
    // other by itself.
    m_mnuEditUnit->setChecked(true);
    m_mnuEditUnit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_mnuEditMap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
}

void MdiMain::BuildEditMenu()
{
    QMenu* edit = NewMenu(nullptr, "&Edit", "mnuEdit");
    m_mnuUndo = NewItem(edit, "Undo", "mnuUndo", [this] { mnuUndo_Click(); });
    m_mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_mnuRedo = NewItem(edit, "Redo", "mnuRedo", [this] { mnuRedo_Click(); });
    m_mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Both start disabled. A disabled action ignores its shortcuts too, so Ctrl+Z does nothing
    // until the item is enabled.
    m_mnuUndo->setEnabled(false);
    m_mnuRedo->setEnabled(false);
    NewSeparator(edit, "mnuUndoSeparator");
    NewItem(edit, "Select by kind/owner...", "mnuSelectBy", [this] { mnuSelectBy_Click(); });
    NewItem(edit, "3D Preview", "mnu3DPreview", [this] { mnu3DPreview_Click(); });
    QMenu* brush = NewMenu(edit, "Brush size", "mnuBrushSize");
    const char* captions[] = {"1x1", "2x2", "4x4", "8x8"};
    // The index counts from 1 while the arrays count from 0. Index 3 gives the caption "4x4", the
    // shortcut Ctrl+3, the slot m_bs[2] and the call BS_Click(3). All four items carry the object
    // name "BS", so the "Index" property is what tells them apart.
    for (int index = 1; index <= 4; ++index) {
        QAction* item = NewItem(brush, captions[index - 1], "BS", [this, index] { BS_Click(index); });
        item->setCheckable(true);
        item->setProperty("Index", index);
        // The digit keys have consecutive codes, so adding the index to Key_0 gives Key_1 to
        // Key_4. Ctrl+0 stays free for the 100 % zoom.
        item->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_0 + index)));
        m_bs[static_cast<std::size_t>(index - 1)] = item;
    }
}

void MdiMain::BuildViewMenu()
{
    QMenu* view = NewMenu(nullptr, "&View", "mnuView");
    // Ctrl and = is a second shortcut because on many keyboard layouts the plus sign needs Shift.
    NewItem(view, "Zoom &in", "mnuZoomIn", [this] {
        m_frmMap->ZoomIn();
    })->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    NewItem(view, "Zoom &out", "mnuZoomOut", [this] {
        m_frmMap->ZoomOut();
    })->setShortcut(QKeySequence(QKeySequence::ZoomOut));
    NewSeparator(view, "mnuZoomSeparator");
    // An action group is exclusive by default: checking one zoom item clears the one checked
    // before.
    auto* group = new QActionGroup(view);
    // A percent of 0 gets the name "mnuZoomFit"; 200 would get "mnuZoom200". The temporary byte
    // arrays behind the two char pointers last until the NewItem call is over, which is enough
    // because NewItem turns them into QStrings. The click handler captures percent by value, since
    // it runs long after this function has returned.
    const auto addZoom = [&](int percent, const QString& caption) {
        QAction* item =
            NewItem(view, caption.toUtf8().constData(),
                    percent == 0 ? "mnuZoomFit" : QStringLiteral("mnuZoom%1").arg(percent).toUtf8().constData(),
                    [this, percent] { m_frmMap->SetZoomPercent(percent); });
        item->setCheckable(true);
        group->addAction(item);
        // mnuZoom searches this list, so an item left out of it could not be checked by ShowZoom.
        m_zoomItems.emplace_back(percent, item);
        return item;
    };
    for (const int percent : FrmMap::ZoomSteps) {
        QAction* item = addZoom(percent, QStringLiteral("%1 %").arg(percent));
        if (percent == 100) {
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
            // This only marks the item; SetZoomPercent runs on triggered, which setChecked does
            // not emit.
            item->setChecked(true);
        }
    }
    addZoom(FrmMap::FitZoom, QStringLiteral("&Fit"));
    NewSeparator(view, "mnuPanelsSeparator");
    // The handler reads m_mnuBrushPanel when clicked, by which time the assignment is done. The
    // check has flipped by then, so a click on the unchecked item calls ShowBrushPanel(true).
    m_mnuBrushPanel =
        NewItem(view, "&Brush panel", "mnuBrushPanel", [this] { ShowBrushPanel(m_mnuBrushPanel->isChecked()); });
    m_mnuBrushPanel->setCheckable(true);
}

// Gives null for a zoom that has no menu item, and for every zoom before BuildViewMenu has filled
// the list.
QAction* MdiMain::mnuZoom(int percent) const
{
    for (const auto& [zoom, item] : m_zoomItems) {
        if (zoom == percent) {
            return item;
        }
    }
    return nullptr;
}

// A zoom without an item leaves the earlier check in place. Checking an item here does not call
// back into SetZoomPercent, so the map can report its zoom without starting a loop.
void MdiMain::ShowZoom(int percent)
{
    if (QAction* item = mnuZoom(percent)) {
        item->setChecked(true);
    }
}

// No members point to these items; code that must change one can find it by its object name, such
// as "mnuClear".
void MdiMain::BuildActionsMenu()
{
    QMenu* actions = NewMenu(nullptr, "&Actions", "mnuActions");
    NewItem(actions, "Redraw map", "mnuRedraw", [this] { mnuRedraw_Click(); })->setShortcut(QKeySequence(Qt::Key_F5));
    QMenu* objects = NewMenu(actions, "Objects", "mnuObjects");
    NewItem(objects, "Random nature-spread", "mnuSpread", [this] { mnuSpread_Click(); });
    NewItem(objects, "Delete all objects", "mnuDeleteAllObjects", [this] { mnuDeleteAllObjects_Click(); });
    QMenu* map = NewMenu(actions, "Map Editing", "mnuMap");
    NewItem(map, "Clear map", "mnuClear", [this] { mnuClear_Click(); });
    NewItem(map, "Smooth Landscape", "mnuSmoothLS", [this] { mnuSmoothLS_Click(); });
    NewItem(map, "Make more relief", "mnuMakeMoreRelief", [this] { mnuMakeMoreRelief_Click(); });
    NewSeparator(map, "mnustreep8370");
    NewItem(map, "Create random map!", "mnuCreateRandom", [this] { mnuCreateRandom_Click(); });
    NewItem(actions, "Balance...", "mnuBalance", [this] { mnuBalance_Click(); });
    QMenu* preferences = NewMenu(actions, "Preferences", "mnuPref");
    NewItem(preferences, "Change path...", "mnuPathChange", [this] { mnuPathChange_Click(); });
}

void MdiMain::BuildHelpMenu()
{
    QMenu* help = NewMenu(nullptr, "&Help", "mnuHelp");
    NewItem(help, "&Contents...", "mnuHelpContents", [this] {
        mnuHelpContents_Click();
    })->setShortcut(QKeySequence(Qt::Key_F1));
    NewItem(help, "&About", "mnuAbout", [this] { mnuAbout_Click(); });
}

// The bar owns the widgets made here, while m_host writes to them from then on.
void MdiMain::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("SB"));
    bar->setSizeGripEnabled(false);
    // The bar's own text takes the room left over; the three panels follow it.
    m_statusText = new QLabel(bar);
    m_statusText->setObjectName(QStringLiteral("SBText"));
    // A widget added this way is hidden while a temporary showMessage text is up; the permanent
    // ones added below stay visible.
    bar->addWidget(m_statusText, 1);
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new QLabel(bar);
        // The names count from 1, like the panel numbers of the host: SetStatusPanel(1, ...)
        // writes m_panels[0], named "SBPanel1".
        m_panels[i]->setObjectName(QStringLiteral("SBPanel%1").arg(i + 1));
        m_panels[i]->setMinimumWidth(110);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(m_panels[i]);
    }
    // Attach copies the label pointers, so it must come after the loop that makes them. It also
    // fills the labels with texts the host was given earlier.
    m_host.Attach(this, m_statusText, m_panels);
    // Long work that can be stopped shows this button beside its progress.
    auto* stop = new QPushButton(QStringLiteral("Stop"), bar);
    stop->setObjectName(QStringLiteral("cmdStop"));
    stop->setToolTip(QStringLiteral("Stop the random map and put the level back as it was"));
    bar->addPermanentWidget(stop);
    // This hides the button at once; OfferStop(true) brings it up.
    m_host.AttachStopButton(stop);
}

} // namespace tervale::app
