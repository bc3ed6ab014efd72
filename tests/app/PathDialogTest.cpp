// The game folder dialog: where it appears on the first start, how it reads,
// and its Browse and Cancel buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <optional>

#include "EditorFixture.h"
#include "WindowFrames.h"
#include "settings/SettingsReader.h"
#include "shell/PathDialog.h"

namespace tervale::app::test {
namespace {

// The frames shown in the main window's document area that are not inside
// its visible part.
std::vector<std::string> FramesOutOfView(QMdiArea& area)
{
    std::vector<std::string> out;
    const QRect view = area.viewport()->rect();
    for (QMdiSubWindow* frame : area.subWindowList()) {
        if (frame->isVisible() && !view.contains(frame->geometry())) {
            out.push_back(frame->widget()->objectName().toStdString());
        }
    }
    return out;
}

// The contrast of two colours as the accessibility guidelines reckon it,
// from 1 (the same) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using PathDialogTest = EditorFixture;

// Without the game the editor waits for the user in the dialog. On a
// 1024 x 768 screen and without a window manager (as on the test screen),
// the dialog is in view and has the focus, without Cancel, and the main
// window holds every window it shows, then and once the level is open.
TEST_F(PathDialogTest, TheFirstStartsDialogIsInViewAndFocused)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1024, 768));
    bool checked = false;
    int waited = 0;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (PathDialog* dialog : Main().MdiArea()->findChildren<PathDialog*>()) {
            if (dialog == Main().mdiPath() || !FrameOf(dialog)->isVisible()) {
                continue;
            }
            // The focus and the main window's place settle a moment after the
            // dialog shows, later on a busy machine: a user looks once they
            // have (up to half a second, as Qt Test's QTRY_ checks wait).
            const bool settled =
                QApplication::focusWidget() == dialog->txtPath() && screen.contains(Main().frameGeometry());
            if (!settled && ++waited < 100) {
                continue;
            }
            user.stop();
            checked = true;
            QMdiArea& area = *Main().MdiArea();
            EXPECT_TRUE(area.viewport()->rect().contains(FrameOf(dialog)->geometry()));
            EXPECT_EQ(area.activeSubWindow(), FrameOf(dialog));
            EXPECT_EQ(QApplication::focusWidget(), dialog->txtPath());
            EXPECT_TRUE(dialog->cmdCancel()->isHidden());
            EXPECT_EQ(FramesOutOfView(area), std::vector<std::string>());
            EXPECT_TRUE(screen.contains(Main().frameGeometry())) << "the main window fits the screen";
            dialog->txtPath()->setText(QString::fromStdString(GameFolder().string()));
            dialog->cmdOk()->click();
        }
    });
    user.start();
    Start();
    EXPECT_TRUE(checked) << "the editor waited for the game folder";
    EXPECT_EQ(FramesOutOfView(*Main().MdiArea()), std::vector<std::string>());
    EXPECT_TRUE(screen.contains(Main().frameGeometry()));
}

TEST_F(PathDialogTest, TextAndFieldReadInThePlatformsColours)
{
    StartInstalled();
    PathDialog& dialog = *Main().mdiPath();
    Main().mnuPathChange_Click();
    const QLabel& label = *dialog.findChild<QLabel*>("Label1");
    EXPECT_GE(Contrast(label.palette().color(label.foregroundRole()), dialog.palette().color(dialog.backgroundRole())),
              4.5);
    const QLineEdit& field = *dialog.txtPath();
    EXPECT_GE(Contrast(field.palette().color(QPalette::Text), field.palette().color(QPalette::Base)), 4.5);
}

TEST_F(PathDialogTest, BrowsePutsTheChosenFolderIntoTheField)
{
    StartInstalled();
    PathDialog& dialog = *Main().mdiPath();
    Main().mnuPathChange_Click();
    dialog.txtPath()->setText("/nowhere");
    QString startedAt;
    std::optional<QString> answer = QString::fromStdString(GameFolder().string());
    dialog.SetFolderChooser([&](const QString& start) {
        startedAt = start;
        return answer;
    });
    dialog.cmdBrowse()->click();
    EXPECT_EQ(startedAt, "/nowhere");
    EXPECT_EQ(dialog.txtPath()->text(), *answer);
    EXPECT_EQ(dialog.lblValid()->text(), "d3dquarr.exe found!");
    EXPECT_TRUE(dialog.cmdOk()->isEnabled());

    // A chooser left with Cancel changes nothing.
    answer.reset();
    dialog.cmdBrowse()->click();
    EXPECT_EQ(dialog.txtPath()->text().toStdString(), GameFolder().string());
}

TEST_F(PathDialogTest, CancelFromChangePathKeepsTheFolderTheEditorHad)
{
    StartInstalled();
    const std::string before = Editor().State().GamePath;
    PathDialog& dialog = *Main().mdiPath();
    Main().mnuPathChange_Click();
    EXPECT_TRUE(FrameOf(&dialog)->isVisible());
    EXPECT_FALSE(dialog.cmdCancel()->isHidden());
    EXPECT_EQ(dialog.cmdCancel()->text(), "Cancel");
    const QString shown = dialog.txtPath()->text();

    fs::create_directories(m_temp / "other");
    tervale::test::WriteBytes(m_temp / "other" / "d3dquarr.exe", {0x4D, 0x5A});
    dialog.txtPath()->setText(QString::fromStdString((m_temp / "other").string()));
    dialog.cmdCancel()->click();
    EXPECT_FALSE(FrameOf(&dialog)->isVisible());
    EXPECT_EQ(Editor().State().GamePath, before);
    EXPECT_EQ(settings::ReadSetting(Settings(), "options", "path", ""), GameFolder().string());
    // Shown again, the dialog has the folder it had before.
    Main().mnuPathChange_Click();
    EXPECT_EQ(dialog.txtPath()->text(), shown);
}

} // namespace
} // namespace tervale::app::test
