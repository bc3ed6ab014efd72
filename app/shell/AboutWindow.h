#pragma once

#include <QWidget>

#include <filesystem>

class QPlainTextEdit;
class QPushButton;

namespace tervale::app {

// The about window, "About Tervale": the version and the credits.
class AboutWindow final : public QWidget {
    Q_OBJECT

public:
    explicit AboutWindow(const std::filesystem::path& programFolder, QWidget* parent = nullptr);

    // The text of the window, lines ended by CR LF.
    static QString AboutText();

    void cmdOk_Click();

    QPlainTextEdit* txt() const { return m_txt; }

private:
    QPlainTextEdit* m_txt = nullptr;
    QPushButton* m_cmdOk = nullptr;
};

} // namespace tervale::app
