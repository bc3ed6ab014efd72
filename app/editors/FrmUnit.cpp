#include "editors/FrmUnit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "editors/ByteText.h"
#include "editors/ToolWindow.h"

namespace tervale::app {
namespace {

// Control heights the layout leaves open: a text box and a drop-down list of
// the window's font, in twips.
constexpr int TextBoxHeight = 285;
constexpr int ListHeight = 315;
// The window holds its controls with a margin of 120 twips right and below.
constexpr int ClientWidth = 3255;
constexpr int ClientHeight = 2535;

QLineEdit* NewTextBox(QWidget* parent, const char* name, int top)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(TwipsRect(840, top, 2295, TextBoxHeight));
    return box;
}

QComboBox* NewList(QWidget* parent, const char* name, QRect geometry)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    return list;
}

void NewLabel(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(TwipsRect(120, top, 720, TextBoxHeight));
}

QPushButton* NewPictureButton(QWidget* parent, const char* name, QRect geometry)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

} // namespace

FrmUnit::FrmUnit(shell::ProgramState& state, shell::Host& host, const std::filesystem::path& programFolder,
                 QWidget* parent)
    : QWidget(parent), m_model(state, host), m_state(state)
{
    setObjectName("frmUnit");
    setWindowTitle("Selected Unit:");
    setFixedSize(TwipsToPixels(ClientWidth), TwipsToPixels(ClientHeight));
    BuildControls(programFolder);
    ShowFields();
}

void FrmUnit::Form_Load()
{
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    UpdateInfo();
}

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

void FrmUnit::BuildControls(const std::filesystem::path& programFolder)
{
    NewLabel(this, "lblUnitID", "UnitID:", 120);
    m_txtUnitID = NewTextBox(this, "txtUnitID", 120);
    NewLabel(this, "lblUnitID2", "UnitID2:", 480);
    m_txtUnitID2 = NewTextBox(this, "txtUnitID2", 480);
    NewLabel(this, "lblPlayer", "Player:", 840);
    m_cmbColor = NewList(this, "cmbColor", TwipsRect(840, 840, 2295, ListHeight));
    NewLabel(this, "lblDirection", "Direction:", 1200);
    m_lstDirection = NewList(this, "lstDirection", TwipsRect(840, 1200, 2295, ListHeight));
    m_cmbFast = NewList(this, "cmbFast", TwipsRect(120, 1560, 3015, ListHeight));

    for (const char* owner : editors::OwnerNames) {
        m_cmbColor->addItem(owner);
    }
    for (const char* direction : editors::DirectionNames) {
        m_lstDirection->addItem(direction);
    }
    m_cmbFast->setMaxVisibleItems(20);

    m_cmdCreate = NewPictureButton(this, "cmdCreate", TwipsRect(120, 2040, 975, 375));
    m_command1 = NewPictureButton(this, "Command1", TwipsRect(1200, 2040, 975, 375));
    m_cmdDelete = NewPictureButton(this, "cmdDelete", TwipsRect(2280, 2040, 855, 375));
    SetButtonPicture(*m_cmdCreate, programFolder, "create.gif");
    SetButtonPicture(*m_command1, programFolder, "save.gif");
    SetButtonPicture(*m_cmdDelete, programFolder, "delete.gif");
    m_cmdCreate->setToolTip("Create new unit");
    m_command1->setToolTip("Save");
    m_cmdDelete->setToolTip("Delete selected object");

    editors::ObjectEditorFields& fields = m_model.Fields();
    connect(m_txtUnitID, &QLineEdit::textEdited, this,
            [this, &fields] { KindEdited(*m_txtUnitID, fields.UnitIdText, "UnitID"); });
    connect(m_txtUnitID2, &QLineEdit::textEdited, this,
            [this, &fields] { KindEdited(*m_txtUnitID2, fields.UnitId2Text, "UnitID2"); });
    connect(m_cmbColor, &QComboBox::activated, this, [this, &fields](int index) {
        fields.OwnerIndex = index;
        m_model.OwnerChanged();
        ShowFields();
    });
    connect(m_lstDirection, &QComboBox::activated, this, &FrmUnit::lstDirection_Change);
    connect(m_cmbFast, &QComboBox::activated, this, &FrmUnit::cmbFast_Click);
    connect(m_cmdCreate, &QPushButton::clicked, this, &FrmUnit::cmdCreate_Click);
    connect(m_command1, &QPushButton::clicked, this, &FrmUnit::Command1_Click);
    connect(m_cmdDelete, &QPushButton::clicked, this, &FrmUnit::cmdDelete_Click);
}

void FrmUnit::KindEdited(QLineEdit& box, std::string& field, const char* label)
{
    field = box.text().toStdString();
    ShowKindProblem(box, label);
}

void FrmUnit::ShowKind(QLineEdit& box, const std::string& text, const char* label)
{
    const QString shown = QString::fromStdString(text);
    if (box.text() != shown) {
        box.setText(shown);
    }
    ShowKindProblem(box, label);
}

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
    for (QWidget* control : std::initializer_list<QWidget*>{m_txtUnitID, m_txtUnitID2, m_cmbColor, m_command1,
                                                            m_cmbFast, m_cmdDelete, m_lstDirection}) {
        control->setEnabled(fields.Enabled);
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
    emit ObjectEdited();
}

void FrmUnit::cmbFast_Click(int index)
{
    FillQuickPick();
    m_model.Fields().QuickPickIndex = index;
    m_model.cmbFast_Click();
    ShowFields();
    emit ObjectEdited();
}

void FrmUnit::cmdCreate_Click()
{
    FillQuickPick();
    m_model.cmdCreate_Click();
    ShowFields();
    emit ObjectEdited();
}

void FrmUnit::cmdDelete_Click()
{
    FillQuickPick();
    m_model.cmdDelete_Click();
    ShowFields();
    emit ObjectEdited();
}

void FrmUnit::lstDirection_Change(int index)
{
    FillQuickPick();
    m_model.Fields().DirectionIndex = index;
    m_model.lstDirection_Change();
    ShowFields();
    emit ObjectEdited();
}

void FrmUnit::closeEvent(QCloseEvent* event)
{
    HideInsteadOfClosing(*this, *event);
}

} // namespace tervale::app
