#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace tervale::test {

// A user's choice in a drop-down list: the item shown, then the list's report.
inline void Choose(QComboBox& list, int index)
{
    list.setCurrentIndex(index);
    emit list.activated(index);
}

// Replaces a box's text key by key, as typing over a selection does.
inline void Type(QLineEdit& box, const QString& text)
{
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}

} // namespace tervale::test
