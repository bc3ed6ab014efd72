/*
 * Builds the object editor's controls and carries data between them and an ObjectEditorModel.
 * Typed kinds are stored as they stand; the list and button handlers go on to run an operation,
 * after which ShowFields rewrites the controls from the model's fields. When a selection editor
 * reports a group, the owner and facing lists go to it instead, and UpdateInfo reads the result
 * back. The quick-pick list is filled late and once, so code that needs its rows calls
 * FillQuickPick first.
 */
#include "editors/FrmUnit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QToolButton>

#include "editors/ByteText.h"
#include "editors/ToolWindow.h"

namespace tervale::app {
namespace {

// The quick-pick list is as wide as this many characters of the catalogue's
// names, whatever the names are.
constexpr int QuickPickCharacters = 24;

QLineEdit* NewTextBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

QComboBox* NewList(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    return list;
}

// A caption in the left column and its control beside it, on the next row.
void AddRow(QGridLayout& rows, QWidget* parent, const char* labelName, const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(labelName);
    label->setBuddy(control);
    // An empty QGridLayout already reports a rowCount of 1, so without this test its first row
    // would stay blank.
    const int row = rows.count() == 0 ? 0 : rows.rowCount();
    rows.addWidget(label, row, 0);
    rows.addWidget(control, row, 1);
}

} // namespace

// BuildControls has to come first, since the other two calls dereference the controls it makes.
// The quick-pick list is still empty at this ShowFields and shows no item.
FrmUnit::FrmUnit(shell::ProgramState& state, shell::Host& host, const std::filesystem::path& programFolder,
                 QWidget* parent)
    : QWidget(parent), m_model(state, host), m_state(state), m_programFolder(programFolder)
{
    setObjectName("frmUnit");
    setWindowTitle("Selected Unit:");
    BuildControls();
    LoadPictures();
    ShowFields();
}

void FrmUnit::LoadPictures()
{
    SetButtonPicture(*m_cmdCreate, m_programFolder, "create.gif");
    SetButtonPicture(*m_command1, m_programFolder, "save.gif");
    SetButtonPicture(*m_cmdDelete, m_programFolder, "delete.gif");
}

void FrmUnit::Form_Load()
{
    // A show event comes each time the hidden window returns. Reading the object again then would
    // throw away unsaved edits, so only the first one gets through.
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    UpdateInfo();
}

// Rows follow the order of Entries(), and cmbFast_Click hands the row number to the model as
// QuickPickIndex. Fill before ShowFields: an index set on an empty combo box selects nothing, and
// the first item added becomes current by itself until ShowFields sets the right one.
void FrmUnit::FillQuickPick()
{
    if (m_quickPickFilled) {
        return;
    }
    m_quickPickFilled = true;
    // The quick-pick list shows the catalogue as it is now and is not refreshed.
    for (const level::CatalogueEntry& entry : m_state.Catalogue.Entries()) {
        m_cmbFast->addItem(QString::fromStdString(entry.Name));
    }
}

void FrmUnit::showEvent(QShowEvent* event)
{
    Form_Load();
    QWidget::showEvent(event);
}

void FrmUnit::BuildControls()
{
    auto* rows = new QGridLayout(this);
    rows->setColumnStretch(1, 1);
    m_lblSelected = new QLabel(this);
    m_lblSelected->setObjectName("lblSelected");
    // The line keeps its room while hidden, so the window keeps its size and
    // never grows over the window below it when a group is selected.
    QSizePolicy keepRoom = m_lblSelected->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_lblSelected->setSizePolicy(keepRoom);
    m_lblSelected->hide();
    rows->addWidget(m_lblSelected, 0, 0, 1, 2);
    m_txtUnitID = NewTextBox(this, "txtUnitID");
    AddRow(*rows, this, "lblUnitID", "UnitID:", m_txtUnitID);
    m_txtUnitID2 = NewTextBox(this, "txtUnitID2");
    AddRow(*rows, this, "lblUnitID2", "UnitID2:", m_txtUnitID2);
    m_cmbColor = NewList(this, "cmbColor");
    AddRow(*rows, this, "lblPlayer", "Player:", m_cmbColor);
    m_lstDirection = NewList(this, "lstDirection");
    AddRow(*rows, this, "lblDirection", "Direction:", m_lstDirection);
    m_cmbFast = NewList(this, "cmbFast");
    m_cmbFast->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmbFast->setMinimumContentsLength(QuickPickCharacters);
    m_txtFastFilter = NewTextBox(this, "txtFastFilter");
    m_txtFastFilter->setPlaceholderText("Filter kinds");
    m_txtFastFilter->setClearButtonEnabled(true);
    rows->addWidget(m_txtFastFilter, rows->rowCount(), 0, 1, 2);
    rows->addWidget(m_cmbFast, rows->rowCount(), 0, 1, 2);

    for (const char* owner : editors::OwnerNames) {
        m_cmbColor->addItem(owner);
    }
    for (const char* direction : editors::DirectionNames) {
        m_lstDirection->addItem(direction);
    }
    m_cmbFast->setMaxVisibleItems(20);

    m_cmdCreate = NewPictureButton(this, "cmdCreate", "Create new unit");
    m_command1 = NewPictureButton(this, "Command1", "Save");
    m_cmdDelete = NewPictureButton(this, "cmdDelete", "Delete selected object");
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName("buttonRow");
    for (QToolButton* button : {m_cmdCreate, m_command1, m_cmdDelete}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    rows->addLayout(buttons, rows->rowCount(), 0, 1, 2);

    // The two lambdas below hold on to this object for the window's life, so Fields() has to go on
    // returning the same one.
    editors::ObjectEditorFields& fields = m_model.Fields();
    // textEdited and activated report the user's actions, not setText or setCurrentIndex, so
    // ShowFields does not set off these handlers. The filter box uses textChanged, so text set by
    // the program narrows the list too.
    connect(m_txtUnitID, &QLineEdit::textEdited, this,
            [this, &fields] { KindEdited(*m_txtUnitID, fields.UnitIdText, "UnitID"); });
    connect(m_txtUnitID2, &QLineEdit::textEdited, this,
            [this, &fields] { KindEdited(*m_txtUnitID2, fields.UnitId2Text, "UnitID2"); });
    connect(m_cmbColor, &QComboBox::activated, this, &FrmUnit::cmbColor_Click);
    connect(m_txtFastFilter, &QLineEdit::textChanged, this, &FrmUnit::FilterQuickPick);
    connect(m_txtFastFilter, &QLineEdit::returnPressed, this, &FrmUnit::ChooseFirstQuickPick);
    connect(m_lstDirection, &QComboBox::activated, this, &FrmUnit::lstDirection_Change);
    connect(m_cmbFast, &QComboBox::activated, this, &FrmUnit::cmbFast_Click);
    connect(m_cmdCreate, &QToolButton::clicked, this, &FrmUnit::cmdCreate_Click);
    connect(m_command1, &QToolButton::clicked, this, &FrmUnit::Command1_Click);
    connect(m_cmdDelete, &QToolButton::clicked, this, &FrmUnit::cmdDelete_Click);
}

// The text is stored even when it is no valid number, so field and box agree while the user is
// halfway through typing.
void FrmUnit::KindEdited(QLineEdit& box, std::string& field, const char* label)
{
    field = box.text().toStdString();
    ShowKindProblem(box, label);
}

void FrmUnit::ShowKind(QLineEdit& box, const std::string& text, const char* label)
{
    const QString shown = QString::fromStdString(text);
    // setText moves the cursor to the end, so a text that is already right is left alone.
    if (box.text() != shown) {
        box.setText(shown);
    }
    ShowKindProblem(box, label);
}

// The conversion is run only for its verdict: the number is dropped, and a good text clears the
// tool tip so that an old reason does not linger.
void FrmUnit::ShowKindProblem(QLineEdit& box, const char* label)
{
    const editors::ByteText number = editors::ByteFromText(box.text().toStdString(), label);
    box.setToolTip(number.Value ? QString() : QString::fromStdString(number.Error));
}

void FrmUnit::ShowFields()
{
    const editors::ObjectEditorFields& fields = m_model.Fields();
    const QSignalBlocker blockId(m_txtUnitID);
    const QSignalBlocker blockId2(m_txtUnitID2);
    const QSignalBlocker blockColor(m_cmbColor);
    const QSignalBlocker blockDirection(m_lstDirection);
    const QSignalBlocker blockFast(m_cmbFast);
    ShowKind(*m_txtUnitID, fields.UnitIdText, "UnitID");
    ShowKind(*m_txtUnitID2, fields.UnitId2Text, "UnitID2");
    // An owner or facing outside the lists shows as no item.
    m_cmbColor->setCurrentIndex(fields.OwnerIndex);
    m_lstDirection->setCurrentIndex(fields.DirectionIndex);
    m_cmbFast->setCurrentIndex(fields.QuickPickIndex);
    // The list type is spelled out because the pointers differ in type. m_cmdCreate is left out,
    // so creating stays possible while the other controls are disabled.
    for (QWidget* control : std::initializer_list<QWidget*>{m_txtUnitID, m_txtUnitID2, m_cmbColor, m_command1,
                                                            m_cmbFast, m_cmdDelete, m_lstDirection}) {
        control->setEnabled(fields.Enabled);
    }
    m_txtFastFilter->setEnabled(fields.Enabled);
    const editors::GroupFields group = m_selection != nullptr ? m_selection->Group() : editors::GroupFields{};
    m_lblSelected->setVisible(group.Count > 0);
    // This has to come last: it overrides the owner, the facing and the enabled state just set
    // from the model's fields.
    if (group.Count > 0) {
        ShowGroup(group);
    }
}

bool FrmUnit::GroupShown() const
{
    return m_selection != nullptr && m_selection->Group().Count > 0;
}

void FrmUnit::ShowGroup(const editors::GroupFields& group)
{
    m_lblSelected->setText(QString::number(group.Count) + " objects selected");
    m_cmbColor->setCurrentIndex(group.OwnerIndex);
    m_lstDirection->setCurrentIndex(group.DirectionIndex);
    m_cmbColor->setEnabled(true);
    m_lstDirection->setEnabled(true);
}

void FrmUnit::cmbColor_Click(int index)
{
    // The group is changed through the selection editor, past the model, so UpdateInfo has to read
    // the fields afresh; the single-object path below only shows them.
    if (GroupShown()) {
        m_selection->SetOwner(level::ListIndexToPlayer(static_cast<std::uint8_t>(index)));
        UpdateInfo();
        emit ObjectEdited(QStringLiteral("Change owner"));
        return;
    }
    m_model.Fields().OwnerIndex = index;
    m_model.OwnerChanged();
    ShowFields();
}

// Rows are hidden in the popup's view but stay in the combo box: if the filter leaves rows 5 and
// 9, choosing the first still passes 5. An empty text is contained in any name and brings all rows
// back. The cast relies on the QListView that a QComboBox has by default; with another kind of
// view it would give null.
void FrmUnit::FilterQuickPick(const QString& text)
{
    FillQuickPick();
    auto* list = qobject_cast<QListView*>(m_cmbFast->view());
    for (int row = 0; row < m_cmbFast->count(); ++row) {
        list->setRowHidden(row, !m_cmbFast->itemText(row).contains(text, Qt::CaseInsensitive));
    }
}

// Going through cmbFast_Click makes Enter equal to picking the row by hand, ObjectEdited included.
// With an empty filter that is row 0; with no match nothing happens.
void FrmUnit::ChooseFirstQuickPick()
{
    FillQuickPick();
    const auto* list = qobject_cast<QListView*>(m_cmbFast->view());
    for (int row = 0; row < m_cmbFast->count(); ++row) {
        if (!list->isRowHidden(row)) {
            cmbFast_Click(row);
            return;
        }
    }
}

void FrmUnit::UpdateInfo()
{
    FillQuickPick();
    m_model.UpdateInfo();
    ShowFields();
}

void FrmUnit::Command1_Click()
{
    FillQuickPick();
    m_model.Command1_Click();
    // A refused kind stays in its box, with its reason, for the user to mend.
    ShowFields();
    emit ObjectEdited(QStringLiteral("Apply object"));
}

void FrmUnit::cmbFast_Click(int index)
{
    FillQuickPick();
    m_model.Fields().QuickPickIndex = index;
    m_model.cmbFast_Click();
    ShowFields();
    emit ObjectEdited(QStringLiteral("Change kind"));
}

void FrmUnit::cmdCreate_Click()
{
    FillQuickPick();
    m_model.cmdCreate_Click();
    ShowFields();
    emit ObjectEdited(QStringLiteral("Create object"));
}

void FrmUnit::cmdDelete_Click()
{
    FillQuickPick();
    m_model.cmdDelete_Click();
    ShowFields();
    emit ObjectEdited(QStringLiteral("Delete object"));
}

void FrmUnit::lstDirection_Change(int index)
{
    FillQuickPick();
    // The facing index is passed on as it is, whereas cmbColor_Click first turns its index into a
    // player with ListIndexToPlayer.
    if (GroupShown()) {
        m_selection->SetDirection(static_cast<std::uint8_t>(index));
        UpdateInfo();
        emit ObjectEdited(QStringLiteral("Change facing"));
        return;
    }
    m_model.Fields().DirectionIndex = index;
    m_model.lstDirection_Change();
    ShowFields();
    emit ObjectEdited(QStringLiteral("Change direction"));
}

// The model's fields and m_loaded survive the hiding, so unsaved edits are there at the next show
// unless UpdateInfo has run meanwhile.
void FrmUnit::closeEvent(QCloseEvent* event)
{
    HideInsteadOfClosing(*this, *event);
}

} // namespace tervale::app
