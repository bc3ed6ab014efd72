#pragma once

#include <QWidget>

#include <filesystem>

#include "editors/ObjectEditorModel.h"
#include "editors/SelectionEditor.h"
#include "mapview/ObjectEditorLink.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tervale::app {

// The object editor window, "Selected Unit:". It shows and edits the object
// selected on the map through the engine's ObjectEditorModel and adds no
// rules of its own: every edit goes into the model's fields at once, every
// operation runs in the model, and the controls then show the fields again.
// The map window reaches it as its ObjectEditorLink, so the controls follow
// what the map does.
class FrmUnit final : public QWidget, public mapview::ObjectEditorLink {
    Q_OBJECT

public:
    // The pictures of the three buttons are read from programFolder.
    FrmUnit(shell::ProgramState& state, shell::Host& host, const std::filesystem::path& programFolder,
            QWidget* parent = nullptr);

    editors::ObjectEditorModel& Model() { return m_model; }
    // With objects selected together, the window says how many and its owner
    // and facing lists change them all through this.
    void SetSelectionEditor(editors::SelectionEditor* selection) { m_selection = selection; }

    // Shows the selection when the window is first shown. The quick-pick list
    // is filled from the catalogue once, when the window is first shown or
    // used, so the catalogue must be complete by then.
    void Form_Load();
    // Reads the buttons' pictures from the program folder again, for a window
    // made before the first run unpacked them.
    void LoadPictures();

    // Shows the selected object, replacing unsaved edits (see the model).
    void UpdateInfo() override;
    // Save: the edits into the selected object.
    void Command1_Click() override;

    void cmbFast_Click(int index);
    void cmdCreate_Click();
    void cmdDelete_Click();
    void lstDirection_Change(int index);

signals:
    // An operation of the window, named as the undo history shows it, may
    // have changed the level's objects.
    void ObjectEdited(const QString& step);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FillQuickPick();
    // Shows only the quick-pick items whose names hold the text; their
    // positions, and so what choosing one does, stay as they are.
    void FilterQuickPick(const QString& text);
    // Chooses the first item the filter left, as Enter in the filter box does.
    void ChooseFirstQuickPick();
    // Whether objects are selected together: the lists then act on all of them.
    bool GroupShown() const;
    void ShowGroup(const editors::GroupFields& group);
    void cmbColor_Click(int index);
    void BuildControls();
    // Writes the model's fields into the controls, without reporting them as edits.
    void ShowFields();
    // Stores a typed kind in the model and tells in the box's tool tip why it
    // cannot be saved, when it cannot.
    void KindEdited(QLineEdit& box, std::string& field, const char* label);
    void ShowKind(QLineEdit& box, const std::string& text, const char* label);
    static void ShowKindProblem(QLineEdit& box, const char* label);

    editors::ObjectEditorModel m_model;
    editors::SelectionEditor* m_selection = nullptr;
    shell::ProgramState& m_state;
    std::filesystem::path m_programFolder;
    bool m_loaded = false;
    bool m_quickPickFilled = false;
    QLineEdit* m_txtUnitID = nullptr;
    QLineEdit* m_txtUnitID2 = nullptr;
    QComboBox* m_cmbColor = nullptr;
    QComboBox* m_lstDirection = nullptr;
    QComboBox* m_cmbFast = nullptr;
    QLineEdit* m_txtFastFilter = nullptr;
    QLabel* m_lblSelected = nullptr;
    QToolButton* m_cmdCreate = nullptr;
    QToolButton* m_command1 = nullptr;
    QToolButton* m_cmdDelete = nullptr;
};

} // namespace tervale::app
