#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <map>

namespace tervale::app {

// The platform's own style, unchanged but for one thing: the title bar icons
// it hands out are made once and shared. Every window frame of the main
// window asks for the same four (restore, minimise, maximise, close) for its
// window menu, and the style builds each afresh from its pictures, which at
// start-up cost more than all the frames' other work together.
class CachingStyle final : public QProxyStyle {
public:
    // Wraps the style of this name, as QStyleFactory makes it.
    explicit CachingStyle(const QString& key);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable std::map<StandardPixmap, QIcon> m_titleBarIcons;
};

// Makes the application's style a CachingStyle around the style it has now.
void UseCachingStyle();

} // namespace tervale::app
