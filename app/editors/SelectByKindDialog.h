#pragma once

#include <QDialog>

#include "editors/ObjectSelection.h"
#include "level/ObjectCatalogue.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace tervale::app {

// "Select by kind/owner": the catalogue's kinds in a list the search box
// narrows as the user types, and the owners; OK selects the objects of the
// kind and owner chosen (either may be any).
class SelectByKindDialog final : public QDialog {
public:
    SelectByKindDialog(const level::ObjectCatalogue& catalogue, QWidget* parent = nullptr);

    editors::ObjectFilter Filter() const;
    editors::SelectMode Mode() const;

    QLineEdit* SearchBox() const { return m_search; }
    QListWidget* Kinds() const { return m_kinds; }
    QComboBox* Owners() const { return m_owners; }
    QCheckBox* AddToSelection() const { return m_add; }

private:
    // Hides the kinds whose names do not hold the search text, and keeps a
    // shown kind chosen.
    void Narrow(const QString& text);

    QLineEdit* m_search = nullptr;
    QListWidget* m_kinds = nullptr;
    QComboBox* m_owners = nullptr;
    QCheckBox* m_add = nullptr;
};

} // namespace tervale::app
