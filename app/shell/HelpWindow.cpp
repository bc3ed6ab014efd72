/*
 * Shows local help pages in a text browser, which stays empty until ShowContents finds the
 * contents page and loads it.
 */
#include "shell/HelpWindow.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tervale::app {

HelpWindow::HelpWindow(std::filesystem::path helpFolder, QWidget* parent)
    : QWidget(parent), m_helpFolder(std::move(helpFolder))
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Tervale Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("Browser"));
    // Web links open in the system's browser, links between local pages in this one.
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser);
}

bool HelpWindow::ShowContents()
{
    const std::filesystem::path contents = m_helpFolder / ContentsPage;
    std::error_code error;
    // With the error code nothing is thrown: an unreadable path counts as missing.
    if (!std::filesystem::is_regular_file(contents, error)) {
        return false;
    }
    m_browser->setSource(QUrl::fromLocalFile(QString::fromStdString(contents.string())));
    return true;
}

} // namespace tervale::app
