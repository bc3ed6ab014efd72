#include "style/CachingStyle.h"

#include <QApplication>

namespace tervale::app {
namespace {

// The icons that depend on nothing but the style: not on the widget (its
// direction, its screen) nor on an option.
bool IsTitleBarIcon(QStyle::StandardPixmap which)
{
    switch (which) {
    case QStyle::SP_TitleBarMenuButton:
    case QStyle::SP_TitleBarMinButton:
    case QStyle::SP_TitleBarMaxButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_TitleBarShadeButton:
    case QStyle::SP_TitleBarUnshadeButton:
    case QStyle::SP_TitleBarContextHelpButton: return true;
    default: return false;
    }
}

} // namespace

CachingStyle::CachingStyle(const QString& key) : QProxyStyle(key)
{
}

QIcon CachingStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    if (option != nullptr || !IsTitleBarIcon(which)) {
        return QProxyStyle::standardIcon(which, option, widget);
    }
    auto found = m_titleBarIcons.find(which);
    if (found == m_titleBarIcons.end()) {
        found = m_titleBarIcons.emplace(which, QProxyStyle::standardIcon(which, nullptr, widget)).first;
    }
    return found->second;
}

void UseCachingStyle()
{
    // The style chosen for the platform, or by -style or QT_STYLE_OVERRIDE.
    const QString key = QApplication::style()->name();
    QApplication::setStyle(new CachingStyle(key));
}

} // namespace tervale::app
