#pragma once

#include <QWidget>

#include <functional>

#include "mapview/MapState.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tervale::app {

// The brush panel, "Brush": the sculpting tool, the brush's shape, radius and
// strength, the height the middle button flattens to and the noise's seed.
// It edits the map state's brush directly and says when anything changed.
class FrmBrush final : public QWidget {
    Q_OBJECT

public:
    explicit FrmBrush(mapview::MapState& map, QWidget* parent = nullptr);

    // Shows the map state's brush as it is now (after the size menu, or a
    // height picked on the map).
    void ShowBrush();

    // Called after the user changed the brush.
    std::function<void()> BrushChanged;

    QComboBox* Tool() const { return m_tool; }
    QComboBox* Shape() const { return m_shape; }
    QSpinBox* Radius() const { return m_radius; }
    QSpinBox* Strength() const { return m_strength; }
    QLabel* FlattenHeight() const { return m_flattenHeight; }

private:
    void TakeFromControls();

    mapview::MapState& m_map;
    bool m_showing = false; // controls being set from the state, not by the user
    QComboBox* m_tool = nullptr;
    QComboBox* m_shape = nullptr;
    QSpinBox* m_radius = nullptr;
    QSlider* m_strengthSlider = nullptr;
    QSpinBox* m_strength = nullptr;
    QLabel* m_flattenHeight = nullptr;
    QPushButton* m_clearHeight = nullptr;
    QSpinBox* m_seed = nullptr;
};

} // namespace tervale::app
