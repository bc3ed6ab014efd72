/*
 * Shows the version and credits in a read-only text box above an OK button, which hides the window
 * instead of destroying it so that it can be shown again.
 */
#include "shell/AboutWindow.h"

#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "editors/ToolWindow.h"
#include "shell/MdiMain.h"
#include "shell/Version.h"

namespace tervale::app {

AboutWindow::AboutWindow(const std::filesystem::path& programFolder, QWidget* parent)
    : QWidget(parent), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Tervale"));
    auto* layout = new QVBoxLayout(this);
    m_txt = new QPlainTextEdit(this);
    m_txt->setObjectName(QStringLiteral("txt"));
    m_txt->setReadOnly(true);
    m_txt->setMinimumSize(360, 160);
    // Each CR LF pair becomes the single LF that Qt uses for a line break.
    m_txt->setPlainText(AboutText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_cmdOk = NewPictureButton(this, QStringLiteral("cmdOk"), QStringLiteral("OK"));
    // This sets the picture on m_cmdOk, so the button must exist by now.
    LoadPictures();
    layout->addWidget(m_txt);
    layout->addWidget(m_cmdOk, 0, Qt::AlignHCenter);
    connect(m_cmdOk, &QToolButton::clicked, this, [this] { cmdOk_Click(); });
}

void AboutWindow::LoadPictures()
{
    SetButtonPicture(*m_cmdOk, m_programFolder, QStringLiteral("ok.gif"));
}

QString AboutWindow::AboutText()
{
    const char* lines[] = {
        "",
        "Made by the Tervale developers.",
        "A level editor for Quarrow 3: The Beginning: sculpt the land, place the units, save in place.",
        "",
        "For more information, look in the helpfile under 'credits'!",
    };
    QString text = QStringLiteral("Tervale v") + QString::fromStdString(VersionText());
    for (const char* line : lines) {
        // The break goes before each line, which keeps the version first and leaves no break at
        // the end.
        text += QStringLiteral("\r\n") + QString::fromUtf8(line);
    }
    return text;
}

void AboutWindow::cmdOk_Click()
{
    // Inside the document area this hides the surrounding frame too.
    MdiMain::HideChild(this);
}

} // namespace tervale::app
