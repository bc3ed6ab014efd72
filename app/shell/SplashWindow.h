#pragma once

#include <QWidget>

#include <chrono>
#include <filesystem>

#include "level/CatalogueProgress.h"
#include "shell/Host.h"

class QLabel;
class QProgressBar;

namespace tervale::app {

// The splash window shown while the object catalogue is read or written: the
// splash picture, the progress bar pbLoading, what is being done (Label1) and
// the version (lblVersion).
class SplashWindow final : public QWidget, public level::CatalogueProgress {
    Q_OBJECT

public:
    explicit SplashWindow(shell::Host& host, QWidget* parent = nullptr);

    // Shows the window, the picture above the progress bar, and loads
    // "splash.gif" from the program folder when it is there.
    void ShowSplash(const std::filesystem::path& programFolder);

    void SetText(const std::string& text) override;
    void SetRange(int maximum) override;
    void SetValue(int value) override;

    QLabel* Label1() const { return m_label1; }
    QLabel* lblVersion() const { return m_lblVersion; }
    QProgressBar* pbLoading() const { return m_pbLoading; }

    // The bar and the text are shown at most this often; the final state always.
    static constexpr std::chrono::microseconds ShowInterval{1'000'000 / 30};

private:
    // Shows the progress and lets the waiting events run, unless it was shown
    // less than ShowInterval ago and this is not the final state.
    void Show(bool final);

    shell::Host& m_host;
    int m_value = 0;
    std::chrono::steady_clock::time_point m_shown{};
    QLabel* m_img = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_lblVersion = nullptr;
    QProgressBar* m_pbLoading = nullptr;
};

// The first-run window: "Installing Tervale..." with the progress bar PB.
class InstallWindow final : public QWidget {
    Q_OBJECT

public:
    explicit InstallWindow(QWidget* parent = nullptr);

    QProgressBar* PB() const { return m_pb; }

private:
    QProgressBar* m_pb = nullptr;
};

} // namespace tervale::app
