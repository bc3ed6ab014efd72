#pragma once

#include <QWidget>

#include <array>

#include "mapview/MapState.h"

class QToolButton;

namespace tervale::app {

class MdiMain;

// The tool palette, "Tools": two picture option buttons that switch between
// landscape editing and unit editing.
class FrmToolBar final : public QWidget {
    Q_OBJECT

public:
    explicit FrmToolBar(MdiMain& main, QWidget* parent = nullptr);

    // Loading the palette hides the object editor window.
    void Form_Load();
    // Index 0: edit landscape; index 1: edit units.
    void Toolbar_Click(int index);
    // Shows the option button of the mode as chosen.
    void ShowMode(mapview::EditMode mode);

    QToolButton* Toolbar(int index) const { return m_toolbar.at(static_cast<std::size_t>(index)); }

private:
    MdiMain& m_main;
    std::array<QToolButton*, 2> m_toolbar{};
};

} // namespace tervale::app
