// The floor of the editor's start-up: an empty Qt main window, shown as the
// editor shows its own (maximised on the screen's free area), from process
// start to its first paint. bench/startup runs both.
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace {

class Canvas final : public QWidget {
public:
    explicit Canvas(bool quitAfterFirstPaint) : m_quit(quitAfterFirstPaint) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0, 0, 64));
        if (m_quit) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
    }

private:
    bool m_quit;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new Canvas(QApplication::arguments().contains(QStringLiteral("--quit-after-first-paint"))));
    if (const QScreen* screen = QApplication::primaryScreen()) {
        window.setGeometry(screen->availableGeometry());
    }
    window.showMaximized();
    return QApplication::exec();
}
