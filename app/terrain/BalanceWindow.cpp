/*
 * Builds a dialog once and refills its table and symmetry line from a finished report; nothing is
 * measured here. The constructor makes the empty controls, and each later call of ShowReport
 * replaces the earlier contents. The fairness functions supply the headings and the text of values
 * and spreads, so this code mainly decides where each piece goes.
 */
#include "terrain/BalanceWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "fairness/BalanceTable.h"

namespace tervale::app {
namespace {

// Makes a read-only cell: the flags leave out editing but keep selection. The item has no owner
// until setItem hands it to the table, which then deletes it.
QTableWidgetItem* Cell(const std::string& text, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

BalanceWindow::BalanceWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmBalance");
    setWindowTitle("Balance");
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel("For each player with a shaman: the land its people can walk to within 20, 40 and 64 "
                             "steps, the trees and wild men within 20 steps, and how far the nearest other shaman "
                             "is. The spread is the largest value of a column over the smallest: 1.00 is fair.",
                             this);
    intro->setObjectName("lblIntro");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_table = new QTableWidget(this);
    m_table->setObjectName("tblBalance");
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_table);

    m_symmetry = new QLabel(this);
    m_symmetry->setObjectName("lblSymmetry");
    layout->addWidget(m_symmetry);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("cmdClose");
    layout->addWidget(buttons);
    // The Close button has the reject role, so the box reports a click on it as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(860, 300);
}

// Fills the controls but does not show the window; the caller does that.
void BalanceWindow::ShowReport(const fairness::BalanceReport& report)
{
    using fairness::BalanceColumn;
    QStringList headings{"Shaman"};
    for (std::size_t column = 0; column < fairness::BalanceColumnCount; ++column) {
        headings << QString::fromStdString(fairness::ColumnHeading(static_cast<BalanceColumn>(column)));
    }
    // One row more than there are players, for the spread: two players take rows 0 and 1, and the
    // spread goes in row 2.
    const int rows = static_cast<int>(report.Players.size()) + 1;
    // Clearing drops the old items and headings but keeps the size. The size must be set before
    // the labels, which apply only to columns that exist.
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(headings.size()));
    m_table->setRowCount(rows);
    m_table->setHorizontalHeaderLabels(headings);

    QStringList players;
    for (int row = 0; row + 1 < rows; ++row) {
        const fairness::PlayerBalance& player = report.Players[static_cast<std::size_t>(row)];
        players << QString::fromStdString(fairness::PlayerName(player.Player));
        m_table->setItem(row, 0,
                         Cell(std::to_string(player.Cell.x) + ", " + std::to_string(player.Cell.y), Qt::AlignCenter));
        for (std::size_t column = 0; column < fairness::BalanceColumnCount; ++column) {
            // Table column 0 holds the shaman's cell, so report column 0 goes in table column 1.
            m_table->setItem(row, static_cast<int>(column) + 1,
                             Cell(fairness::ValueText(static_cast<BalanceColumn>(column), player.Values[column])));
        }
    }
    players << "Spread";
    m_table->setVerticalHeaderLabels(players);
    m_table->setItem(rows - 1, 0, Cell(""));
    for (std::size_t column = 0; column < fairness::BalanceColumnCount; ++column) {
        m_table->setItem(rows - 1, static_cast<int>(column) + 1, Cell(fairness::SpreadText(report.Spreads[column])));
    }

    // Tested first, so that a level without shamans gets this text whatever its symmetry.
    if (report.Players.empty()) {
        m_symmetry->setText("No player has a shaman: there is nothing to compare.");
    } else if (report.Symmetry == fairness::SymmetryMode::None) {
        m_symmetry->setText("The level is not symmetric.");
    } else {
        m_symmetry->setText(
            QString::fromStdString("The level is symmetric: " + fairness::SymmetryModeName(report.Symmetry) + "."));
    }
}

} // namespace tervale::app
