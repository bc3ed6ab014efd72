/*
 * Builds a form of controls over the map state's brush and keeps the two in step both ways.
 * ShowBrush copies the state into the controls; TakeFromControls copies the controls back when the
 * user changes one, then calls BrushChanged. A flag separates the two directions, since setting a
 * control from code sends the same signal as a user's edit. The panel holds a reference to the map
 * state, which has to outlive it. The picked height can only be shown and cleared here.
 */
#include "mapview/FrmBrush.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <array>
#include <utility>

namespace tervale::app {
namespace {

using sculpt::BrushShape;
using sculpt::SculptTool;

// The order here is the order in the list. Each item carries its enum value as data, and both
// ShowBrush and TakeFromControls go by that value, so entries can be reordered without changing
// what a choice means.
constexpr std::array<std::pair<SculptTool, const char*>, 5> Tools{{
    {SculptTool::Raise, "Raise"},
    {SculptTool::Lower, "Lower"},
    {SculptTool::Flatten, "Flatten"},
    {SculptTool::Smooth, "Smooth"},
    {SculptTool::Noise, "Noise"},
}};

constexpr std::array<std::pair<BrushShape, const char*>, 3> Shapes{{
    {BrushShape::Square, "Square"},
    {BrushShape::Round, "Round"},
    {BrushShape::Soft, "Soft round"},
}};

// A spin box stops at 99 unless given a range, so the seed needs an upper limit of its own.
constexpr int MaxSeed = 999999;

} // namespace

FrmBrush::FrmBrush(mapview::MapState& map, QWidget* parent) : QWidget(parent), m_map(map)
{
    setObjectName(QStringLiteral("frmBrush"));
    setWindowTitle(QStringLiteral("Brush"));

    m_tool = new QComboBox(this);
    m_tool->setObjectName(QStringLiteral("cboTool"));
    m_tool->setToolTip(QStringLiteral("What the left button does; the right button does the opposite of "
                                      "raise or lower, the middle button flattens"));
    for (const auto& [tool, name] : Tools) {
        m_tool->addItem(QString::fromUtf8(name), static_cast<int>(tool));
    }
    m_shape = new QComboBox(this);
    m_shape->setObjectName(QStringLiteral("cboShape"));
    for (const auto& [shape, name] : Shapes) {
        m_shape->addItem(QString::fromUtf8(name), static_cast<int>(shape));
    }
    m_radius = new QSpinBox(this);
    m_radius->setObjectName(QStringLiteral("txtRadius"));
    // Ranges are set before ShowBrush fills the boxes, because a spin box clamps a value to the
    // range it has at that moment.
    m_radius->setRange(sculpt::MinRadius, sculpt::MaxRadius);
    m_radius->setSuffix(QStringLiteral(" cells"));
    m_radius->setToolTip(QStringLiteral("The square's sizes 1x1, 2x2, 4x4 and 8x8 are radii 1 to 4"));

    m_strengthSlider = new QSlider(Qt::Horizontal, this);
    m_strengthSlider->setObjectName(QStringLiteral("sldStrength"));
    m_strengthSlider->setRange(sculpt::MinStrength, sculpt::MaxStrength);
    m_strength = new QSpinBox(this);
    m_strength->setObjectName(QStringLiteral("txtStrength"));
    m_strength->setRange(sculpt::MinStrength, sculpt::MaxStrength);
    m_strength->setSuffix(QStringLiteral(" %"));
    auto* strengthRow = new QHBoxLayout;
    strengthRow->addWidget(m_strengthSlider, 1);
    strengthRow->addWidget(m_strength);

    m_flattenHeight = new QLabel(this);
    m_flattenHeight->setObjectName(QStringLiteral("lblFlattenHeight"));
    m_flattenHeight->setToolTip(QStringLiteral("Ctrl+click on the map picks the height the middle button "
                                               "flattens to"));
    m_clearHeight = new QPushButton(QStringLiteral("Clear"), this);
    m_clearHeight->setObjectName(QStringLiteral("cmdClearHeight"));
    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(m_flattenHeight, 1);
    heightRow->addWidget(m_clearHeight);

    m_seed = new QSpinBox(this);
    m_seed->setObjectName(QStringLiteral("txtNoiseSeed"));
    m_seed->setRange(0, MaxSeed);

    auto* form = new QFormLayout(this);
    form->setContentsMargins(6, 6, 6, 6);
    form->addRow(QStringLiteral("Tool:"), m_tool);
    form->addRow(QStringLiteral("Shape:"), m_shape);
    form->addRow(QStringLiteral("Radius:"), m_radius);
    form->addRow(QStringLiteral("Strength:"), strengthRow);
    form->addRow(QStringLiteral("Flatten to:"), heightRow);
    form->addRow(QStringLiteral("Noise seed:"), m_seed);

    // The controls take the state's values before their signals are connected, so opening the
    // panel does not report a change.
    ShowBrush();
    const auto changed = [this] { TakeFromControls(); };
    connect(m_tool, &QComboBox::currentIndexChanged, this, changed);
    connect(m_shape, &QComboBox::currentIndexChanged, this, changed);
    connect(m_radius, &QSpinBox::valueChanged, this, changed);
    connect(m_strength, &QSpinBox::valueChanged, this, changed);
    connect(m_seed, &QSpinBox::valueChanged, this, changed);
    // The slider has no path of its own to the state. Dragging it to 50 sets the spin box to 50,
    // and the spin box's signal then runs TakeFromControls.
    connect(m_strengthSlider, &QSlider::valueChanged, m_strength, &QSpinBox::setValue);
    connect(m_clearHeight, &QPushButton::clicked, this, [this] {
        // Clearing changes no input control, so TakeFromControls does not run for it; the label is
        // refreshed and BrushChanged called from here.
        m_map.Sculpt.PickedHeight.reset();
        ShowBrush();
        if (BrushChanged) {
            BrushChanged();
        }
    });
}

void FrmBrush::ShowBrush()
{
    // Without the flag, the first control changed here would run TakeFromControls, which copies
    // all the controls over the brush, including those not yet updated. As brush refers to the
    // live state, the lines below would then read those stale values back.
    m_showing = true;
    const sculpt::BrushSettings& brush = m_map.Sculpt;
    m_tool->setCurrentIndex(m_tool->findData(static_cast<int>(brush.Tool)));
    m_shape->setCurrentIndex(m_shape->findData(static_cast<int>(brush.Shape)));
    m_radius->setValue(m_map.BrushSize);
    m_strength->setValue(brush.Strength);
    m_strengthSlider->setValue(brush.Strength);
    m_seed->setValue(static_cast<int>(brush.NoiseSeed));
    // The test is whether a height was picked, not its value, so a picked height of 0 shows as 0.
    m_flattenHeight->setText(brush.PickedHeight ? QString::number(*brush.PickedHeight)
                                                : QStringLiteral("where the stroke begins"));
    m_clearHeight->setEnabled(brush.PickedHeight.has_value());
    m_showing = false;
}

void FrmBrush::TakeFromControls()
{
    if (m_showing) {
        return;
    }
    sculpt::BrushSettings& brush = m_map.Sculpt;
    brush.Tool = static_cast<SculptTool>(m_tool->currentData().toInt());
    brush.Shape = static_cast<BrushShape>(m_shape->currentData().toInt());
    // The radius lives in the map state beside the brush settings, not inside them.
    m_map.BrushSize = m_radius->value();
    brush.Strength = m_strength->value();
    brush.NoiseSeed = static_cast<std::uint32_t>(m_seed->value());
    {
        // When the spin box was the one changed, the slider has to follow it. Its signal is
        // blocked so it does not send the same value back to the spin box.
        const QSignalBlocker quiet(m_strengthSlider);
        m_strengthSlider->setValue(brush.Strength);
    }
    if (BrushChanged) {
        BrushChanged();
    }
}

} // namespace tervale::app
