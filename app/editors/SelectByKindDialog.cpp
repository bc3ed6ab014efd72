/*
 * Offers a searchable list of kinds, a list of owners and an add option, and turns the choices
 * into an ObjectFilter and a SelectMode. Row 0 of both lists means "any", and the code relies on
 * that position. Filter and Mode read the controls at the time of the call, so the dialog has to
 * be still alive when they are used.
 */
#include "editors/SelectByKindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "editors/ObjectEditorModel.h"

namespace tervale::app {
namespace {

const QString AnyKind = QStringLiteral("(any kind)");
const QString AnyOwner = QStringLiteral("(any owner)");

} // namespace

SelectByKindDialog::SelectByKindDialog(const level::ObjectCatalogue& catalogue, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectByKindDialog"));
    setWindowTitle(QStringLiteral("Select by kind/owner"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search kinds"));
    m_search->setClearButtonEnabled(true);
    m_kinds = new QListWidget(this);
    m_kinds->setObjectName(QStringLiteral("lstKinds"));
    m_kinds->addItem(AnyKind);
    for (const std::string& name : editors::KindNames(catalogue)) {
        m_kinds->addItem(QString::fromStdString(name));
    }
    m_kinds->setCurrentRow(0);
    m_owners = new QComboBox(this);
    m_owners->setObjectName(QStringLiteral("cmbOwner"));
    m_owners->addItem(AnyOwner);
    for (const char* owner : editors::OwnerNames) {
        m_owners->addItem(QString::fromLatin1(owner));
    }
    m_add = new QCheckBox(QStringLiteral("Add to the selection"), this);
    m_add->setObjectName(QStringLiteral("chkAdd"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_kinds);
    auto* owner = new QFormLayout;
    owner->addRow(QStringLiteral("Owner:"), m_owners);
    layout->addLayout(owner);
    layout->addWidget(m_add);
    layout->addWidget(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &SelectByKindDialog::Narrow);
    // The first click of a double click has already made the item current, so Filter sees the kind
    // that was double-clicked.
    connect(m_kinds, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// firstShown can use 0 for "none found" because the loop starts at row 1. If no kind matches, row
// 0 becomes current, which Filter reads as any kind. Clearing the search also goes back to row 0,
// whatever was chosen before.
void SelectByKindDialog::Narrow(const QString& text)
{
    // "(any kind)" always stays; with a search the first kind shown is chosen.
    int firstShown = 0;
    for (int row = 1; row < m_kinds->count(); ++row) {
        QListWidgetItem* item = m_kinds->item(row);
        const bool shown = item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && firstShown == 0) {
            firstShown = row;
        }
    }
    m_kinds->setCurrentRow(text.isEmpty() ? 0 : firstShown);
}

// A part left at "any" is not set and keeps the filter's default. The kind is taken by its text,
// not by its row. Owners are shifted by one for the "any" item: combo index 3 is list index 2 for
// ListIndexToPlayer.
editors::ObjectFilter SelectByKindDialog::Filter() const
{
    editors::ObjectFilter filter;
    if (m_kinds->currentRow() > 0) {
        filter.Kind = m_kinds->currentItem()->text().toStdString();
    }
    if (m_owners->currentIndex() > 0) {
        filter.Owner = level::ListIndexToPlayer(static_cast<std::uint8_t>(m_owners->currentIndex() - 1));
    }
    return filter;
}

editors::SelectMode SelectByKindDialog::Mode() const
{
    return m_add->isChecked() ? editors::SelectMode::Add : editors::SelectMode::Replace;
}

} // namespace tervale::app
