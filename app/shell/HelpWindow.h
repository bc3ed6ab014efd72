#pragma once

#include <QWidget>

#include <filesystem>

class QTextBrowser;

namespace tervale::app {

// The help window: the editor's help pages, opened at their contents page.
class HelpWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr char ContentsPage[] = "index.html";

    explicit HelpWindow(std::filesystem::path helpFolder, QWidget* parent = nullptr);

    // Shows the contents page; false when the help pages are missing.
    bool ShowContents();

    QTextBrowser* Browser() const { return m_browser; }

private:
    std::filesystem::path m_helpFolder;
    QTextBrowser* m_browser = nullptr;
};

} // namespace tervale::app
