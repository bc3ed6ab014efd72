#pragma once

#include <QDialog>

#include "fairness/BalanceReport.h"

class QLabel;
class QTableWidget;

namespace tervale::app {

// The balance report of the level, "Balance": a row per player with a shaman,
// the spread of each column below, and whether the level is symmetric. The
// window shows a report measured when it was asked for; the menu command
// measures again each time.
class BalanceWindow final : public QDialog {
    Q_OBJECT

public:
    explicit BalanceWindow(QWidget* parent = nullptr);

    void ShowReport(const fairness::BalanceReport& report);

    QTableWidget* Table() const { return m_table; }
    QLabel* SymmetryLabel() const { return m_symmetry; }

private:
    QLabel* m_symmetry = nullptr;
    QTableWidget* m_table = nullptr;
};

} // namespace tervale::app
