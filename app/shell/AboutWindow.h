#pragma once

#include <QWidget>

#include <filesystem>

class QPlainTextEdit;
class QToolButton;

namespace tervale::app {

// The about window, "About Tervale": the version and the credits.
class AboutWindow final : public QWidget {
    Q_OBJECT

public:
    explicit AboutWindow(const std::filesystem::path& programFolder, QWidget* parent = nullptr);

    // The text of the window, lines ended by CR LF.
    static QString AboutText();

    // Reads the OK button's picture from the program folder again, for a
    // window made before the first run unpacked it.
    void LoadPictures();
    void cmdOk_Click();

    QPlainTextEdit* txt() const { return m_txt; }
    QToolButton* cmdOk() const { return m_cmdOk; }

private:
    std::filesystem::path m_programFolder;
    QPlainTextEdit* m_txt = nullptr;
    QToolButton* m_cmdOk = nullptr;
};

} // namespace tervale::app
