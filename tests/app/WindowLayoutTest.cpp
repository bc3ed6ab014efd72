// Every window of the editor, built at the common font sizes, shows each of
// its controls whole: no two controls on top of each other, none standing out
// of its window, every caption as wide and high as its text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QTextDocument>

#include <functional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "level/Level.h"
#include "mapview/FrmToolBar.h"
#include "preview/FrmPreview.h"
#include "preview/FrmView3D.h"
#include "shell/AboutWindow.h"
#include "shell/HelpWindow.h"
#include "shell/PathDialog.h"
#include "shell/QtHost.h"
#include "shell/SplashWindow.h"
#include "terrain/FrmRandom.h"

namespace tervale::app::test {
namespace {

std::string Name(const QWidget& widget)
{
    return widget.objectName().isEmpty() ? widget.metaObject()->className() : widget.objectName().toStdString();
}

// Widgets whose children are their own business (a field's buttons, a
// scrolling view's bars), not controls of the window.
bool IsControlOnItsOwn(const QWidget& widget)
{
    return qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget);
}

// What is wrong with how `control` shows its text, or nothing.
std::string TextProblem(const QWidget& control)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->wordWrap() || !label->pixmap().isNull() || Qt::mightBeRichText(label->text())) {
            return {};
        }
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        text = button->text();
    } else {
        return {};
    }
    const QSize room = control.contentsRect().size();
    const QSize needed = control.fontMetrics().size(Qt::TextShowMnemonic, text);
    if (!text.isEmpty() && (needed.width() > room.width() || needed.height() > room.height())) {
        return "the text \"" + text.toStdString() + "\" needs " + std::to_string(needed.width()) + "x" +
               std::to_string(needed.height()) + " but has " + std::to_string(room.width()) + "x" +
               std::to_string(room.height());
    }
    // A check box's box, a button's frame: what the control needs at least.
    const QSize least = control.minimumSizeHint();
    if (control.width() < least.width() || control.height() < least.height()) {
        return "it needs at least " + std::to_string(least.width()) + "x" + std::to_string(least.height()) +
               " but has " + std::to_string(control.width()) + "x" + std::to_string(control.height());
    }
    return {};
}

// The problems of the visible controls inside `parent`, each named by path.
void FindProblems(const QWidget& parent, const std::string& path, std::vector<std::string>& problems)
{
    std::vector<const QWidget*> shown;
    for (const QObject* child : parent.children()) {
        const auto* control = qobject_cast<const QWidget*>(child);
        if (control && !control->isWindow() && control->isVisible()) {
            shown.push_back(control);
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QWidget& control = *shown[i];
        const std::string where = path + "/" + Name(control);
        if (!parent.rect().contains(control.geometry())) {
            problems.push_back(where + " stands out of its window");
        }
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (control.geometry().intersects(shown[j]->geometry())) {
                problems.push_back(where + " overlaps " + Name(*shown[j]));
            }
        }
        if (const std::string problem = TextProblem(control); !problem.empty()) {
            problems.push_back(where + ": " + problem);
        }
        if (const auto* bar = qobject_cast<const QProgressBar*>(&control)) {
            // A bar across its window, as high as the style draws one.
            if (bar->height() < bar->sizeHint().height() || bar->width() * 4 < parent.contentsRect().width() * 3) {
                problems.push_back(where + " is not a full-width bar of normal height");
            }
        }
        if (!IsControlOnItsOwn(control)) {
            FindProblems(control, where, problems);
        }
    }
}

class WindowLayoutTest : public EditorFixture {
protected:
    ~WindowLayoutTest() override { QApplication::setFont(m_oldFont); }

    QFont m_oldFont = QApplication::font();
};

TEST_F(WindowLayoutTest, EveryWindowShowsItsControlsWholeAtCommonFontSizes)
{
    PutFirstRunPack();
    RecordGameInRegistry();
    WriteSetting("options", "path", GameFolder().string());
    for (const int points : {9, 11, 14}) {
        QFont font = m_oldFont;
        font.setPointSize(points);
        QApplication::setFont(font);
        if (points != 9) {
            // The first start has unpacked the pack; each size builds the windows anew.
            PutFirstRunPack();
        }
        Start();
        Main().mnuPathChange_Click();
        Main().mnuCreateRandom_Click();
        Main().mnu3DPreview_Click();
        Main().mnuHelpContents_Click();
        Main().mnuAbout_Click();
        MdiMain::ShowChild(Main().Tools().frmUnit);
        Editor().frmSplash()->ShowSplash(ProgramFolder());
        Editor().frmInstall()->show();
        FrmPreview preview(Editor().State().Level);
        preview.show();
        QApplication::processEvents();

        const std::vector<QWidget*> windows{Main().Tools().frmUnit,
                                            Main().Tools().mdiAllies,
                                            Main().MdiArea()->findChild<FrmRandom*>(),
                                            Main().mdiPath(),
                                            Main().frmAbout(),
                                            Main().frmToolBar(),
                                            Editor().frmSplash(),
                                            Editor().frmInstall(),
                                            Main().View3D(),
                                            &preview,
                                            Main().Help()};
        for (QWidget* window : windows) {
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible()) << Name(*window);
            std::vector<std::string> problems;
            FindProblems(*window, Name(*window), problems);
            for (const std::string& problem : problems) {
                ADD_FAILURE() << points << " points: " << problem;
            }
        }
        Editor().frmSplash()->hide();
        Editor().frmInstall()->hide();
    }
}

} // namespace
} // namespace tervale::app::test
