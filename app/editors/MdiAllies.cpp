#include "editors/MdiAllies.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include "editors/ToolWindow.h"

namespace tervale::app {
namespace {

constexpr std::array<char, 4> Letters{'B', 'R', 'Y', 'G'};
const std::array<QColor, 4> PlayerColours{QColor(0, 0, 255), QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0)};
// How often the window looks for changes made to the header elsewhere.
constexpr int RefreshMilliseconds = 100;

QGroupBox* NewFrame(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    return frame;
}

QLineEdit* NewTextBox(QWidget* parent, const QString& name, QRect geometry)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

void ShowText(QLineEdit& box, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    if (box.text() != shown) { // keeps the cursor where the user is typing
        box.setText(shown);
    }
}

} // namespace

MdiAllies::MdiAllies(level::LevelHeader& header, QWidget* parent) : QWidget(parent), m_header(header)
{
    setObjectName("mdiAllies");
    setWindowTitle("Level variables");
    setFixedSize(TwipsToPixels(6255), TwipsToPixels(3255));
    BuildAlliances();
    BuildScripts();
    BuildNote();
    // The window opens with the masks worked out from the boxes.
    m_header.UpdateMasks();
    ShowHeader();

    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, &MdiAllies::ShowHeaderIfChanged);
    refresh->start(RefreshMilliseconds);
}

void MdiAllies::BuildAlliances()
{
    QGroupBox* frame = NewFrame(this, "Frame1", "Allies and enemies:", TwipsRect(120, 120, 2415, 2175));
    for (int row = 0; row < Players; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const int top = 600 + 360 * row;
        NewSwatch(frame, PlayerColours[r], QString("RowSwatch") + Letters[r])
            ->setGeometry(TwipsRect(120, top, 135, 255));
        NewSwatch(frame, PlayerColours[r], QString("ColumnSwatch") + Letters[r])
            ->setGeometry(TwipsRect(360 + 360 * row, 360, 255, 135));
        for (int column = 0; column < Players; ++column) {
            const auto c = static_cast<std::size_t>(column);
            auto* box = new QCheckBox(frame);
            box->setObjectName(QString(Letters[r]) + Letters[c]);
            box->setGeometry(TwipsRect(360 + 360 * column, top, 255, 255));
            m_boxes[r][c] = box;
            if (row == column) {
                box->setChecked(true); // a player is always its own ally
                box->setEnabled(false);
                continue;
            }
            connect(box, &QCheckBox::clicked, this,
                    [this, row, column](bool checked) { Box_Click(row, column, checked); });
        }
        m_masks[r] = NewTextBox(frame, QString("txt") + Letters[r], TwipsRect(1800, top, 375, 285));
        BindText(*m_masks[r], m_header.MaskText(row));
    }
}

void MdiAllies::BuildScripts()
{
    QGroupBox* frame = NewFrame(this, "Frame2", "AI Scripts (numbers):", TwipsRect(120, 2400, 2415, 735));
    for (int player = 1; player < Players; ++player) {
        const auto p = static_cast<std::size_t>(player);
        const int left = 120 + 720 * (player - 1);
        const QString name = QString::fromStdString(level::LevelHeader::ScriptControlName(player));
        NewSwatch(frame, PlayerColours[p], name + "Swatch")->setGeometry(TwipsRect(left, 360, 120, 285));
        m_scripts[p - 1] = NewTextBox(frame, name, TwipsRect(left + 120, 360, 495, 285));
        BindText(*m_scripts[p - 1], m_header.ScriptText(player));
    }
}

void MdiAllies::BuildNote()
{
    QGroupBox* frame = NewFrame(this, "Frame3", "Version 1.3.2", TwipsRect(2640, 120, 3495, 3015));
    auto* note = new QLabel("Version 1.3.2 will contain the editor 'enabled spells and buildings', and some small "
                            "variables, like sky color can be changed. It will also contain graphics of objects "
                            "that are edited!",
                            frame);
    note->setObjectName("Label1");
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setGeometry(TwipsRect(120, 360, 3255, 2535));
}

void MdiAllies::BindText(QLineEdit& box, std::string& text)
{
    connect(&box, &QLineEdit::textEdited, this, [this, &text](const QString& typed) {
        text = typed.toStdString();
        m_header.Touch();
        m_shownRevision = m_header.Revision();
        emit HeaderEdited();
    });
}

void MdiAllies::Box_Click(int row, int column, bool checked)
{
    m_header.SetChecked(row, column, checked);
    ShowHeader();
    emit HeaderEdited();
}

void MdiAllies::ShowHeader()
{
    for (int row = 0; row < Players; ++row) {
        const auto r = static_cast<std::size_t>(row);
        for (int column = 0; column < Players; ++column) {
            QCheckBox* box = m_boxes[r][static_cast<std::size_t>(column)];
            const QSignalBlocker block(box);
            box->setChecked(m_header.Checked(row, column));
        }
        ShowText(*m_masks[r], m_header.MaskText(row));
    }
    for (int player = 1; player < Players; ++player) {
        ShowText(*m_scripts[static_cast<std::size_t>(player - 1)], m_header.ScriptText(player));
    }
    m_shownRevision = m_header.Revision();
}

void MdiAllies::ShowHeaderIfChanged()
{
    if (m_header.Revision() != m_shownRevision) {
        ShowHeader();
    }
}

void MdiAllies::closeEvent(QCloseEvent* event)
{
    HideInsteadOfClosing(*this, *event);
}

} // namespace tervale::app
