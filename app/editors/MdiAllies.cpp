/*
 * Lays out check boxes, mask texts and script texts for a LevelHeader and keeps both sides in
 * step. Typed text is written straight into the header's strings, while a click goes through
 * Box_Click, which lets the header work out the consequences and then redraws. Changes made
 * elsewhere are found by a timer that compares the header's revision with m_shownRevision, the one
 * last drawn. HeaderEdited accompanies each edit; StepDone marks the end of one undo step.
 */
#include "editors/MdiAllies.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "editors/ToolWindow.h"

namespace tervale::app {
namespace {

// Letters and PlayerColours are both indexed by player, so entry 1 is 'R' and red in each. They
// hold four entries and m_scripts three, so PlayerTotal cannot grow past 4 without extending them.
constexpr std::array<char, 4> Letters{'B', 'R', 'Y', 'G'};
const std::array<QColor, 4> PlayerColours{QColor(0, 0, 255), QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0)};
// How often the window looks for changes made to the header elsewhere.
constexpr int RefreshMilliseconds = 100;

// A player's colour is a bar this long and thick, beside or over its controls.
constexpr int SwatchLength = 16;
constexpr int SwatchThickness = 6;
// The mask and script boxes hold a few digits; the note is as wide as this
// many characters.
constexpr int MaskCharacters = 4;
constexpr int ScriptCharacters = 5;
constexpr int NoteCharacters = 30;

QLineEdit* NewTextBox(QWidget* parent, const QString& name, int characters)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Room for the digits, with a line's height for the frame and the margins.
    const QFontMetrics metrics = box->fontMetrics();
    // The box is sized in its own font, so it fits the wanted digits whatever font the desktop
    // uses.
    box->setFixedWidth(metrics.horizontalAdvance(QString(characters, QLatin1Char('0'))) + metrics.height());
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

// The Build functions fill the pointer arrays that ShowHeader dereferences, so they have to run
// before it.
MdiAllies::MdiAllies(level::LevelHeader& header, QWidget* parent) : QWidget(parent), m_header(header)
{
    setObjectName("mdiAllies");
    setWindowTitle("Level variables");
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuildAlliances(), 0, 0);
    layout->addWidget(BuildScripts(), 1, 0);
    layout->addWidget(BuildNote(), 0, 1, 2, 1);
    // The window opens with the masks worked out from the boxes.
    m_header.UpdateMasks();
    ShowHeader();

    // The timer is a child of the window and is destroyed with it, so it cannot fire into a window
    // that is gone.
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, &MdiAllies::ShowHeaderIfChanged);
    refresh->start(RefreshMilliseconds);
}

QGroupBox* MdiAllies::BuildAlliances()
{
    auto* frame = new QGroupBox("Allies and enemies:", this);
    frame->setObjectName("Frame1");
    // A row per player: its colour, its box for each player (the columns,
    // under their colours) and its mask.
    auto* grid = new QGridLayout(frame);
    // Grid row 0 and column 0 hold the swatches, so players are shifted by one: row 1 and column 2
    // give the box "RY" at grid cell (2, 3). The mask goes in the column after the last player.
    for (int row = 0; row < Players; ++row) {
        const auto r = static_cast<std::size_t>(row);
        QFrame* rowSwatch = NewSwatch(frame, PlayerColours[r], QString("RowSwatch") + Letters[r]);
        rowSwatch->setFixedSize(SwatchThickness, SwatchLength);
        grid->addWidget(rowSwatch, row + 1, 0, Qt::AlignCenter);
        QFrame* columnSwatch = NewSwatch(frame, PlayerColours[r], QString("ColumnSwatch") + Letters[r]);
        columnSwatch->setFixedSize(SwatchLength, SwatchThickness);
        grid->addWidget(columnSwatch, 0, row + 1, Qt::AlignCenter);
        for (int column = 0; column < Players; ++column) {
            const auto c = static_cast<std::size_t>(column);
            auto* box = new QCheckBox(frame);
            box->setObjectName(QString(Letters[r]) + Letters[c]);
            grid->addWidget(box, row + 1, column + 1, Qt::AlignCenter);
            m_boxes[r][c] = box;
            // The diagonal gets no click handler, but ShowHeader still writes the header's state
            // into it.
            if (row == column) {
                box->setChecked(true); // a player is always its own ally
                box->setEnabled(false);
                continue;
            }
            // clicked, unlike toggled, is not emitted by setChecked, so redrawing does not come
            // back here. The loop variables are captured by value because they are gone when the
            // click comes.
            connect(box, &QCheckBox::clicked, this,
                    [this, row, column](bool checked) { Box_Click(row, column, checked); });
        }
        m_masks[r] = NewTextBox(frame, QString("txt") + Letters[r], MaskCharacters);
        grid->addWidget(m_masks[r], row + 1, Players + 1);
        BindText(*m_masks[r], m_header.MaskText(row));
    }
    return frame;
}

QGroupBox* MdiAllies::BuildScripts()
{
    auto* frame = new QGroupBox("AI Scripts (numbers):", this);
    frame->setObjectName("Frame2");
    auto* row = new QHBoxLayout(frame);
    // Player 0 has no script box, so player p is kept at m_scripts[p - 1]: player 3 is at index 2.
    // The box's object name matters beyond lookup, as BindText builds the undo step's name from
    // it.
    for (int player = 1; player < Players; ++player) {
        const auto p = static_cast<std::size_t>(player);
        const QString name = QString::fromStdString(level::LevelHeader::ScriptControlName(player));
        QFrame* swatch = NewSwatch(frame, PlayerColours[p], name + "Swatch");
        swatch->setFixedWidth(SwatchThickness);
        m_scripts[p - 1] = NewTextBox(frame, name, ScriptCharacters);
        // The colour stands right against its box.
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(swatch);
        pair->addWidget(m_scripts[p - 1]);
        row->addLayout(pair);
        BindText(*m_scripts[p - 1], m_header.ScriptText(player));
    }
    row->addStretch();
    return frame;
}

QGroupBox* MdiAllies::BuildNote()
{
    auto* frame = new QGroupBox("Version 1.3.2", this);
    frame->setObjectName("Frame3");
    auto* layout = new QVBoxLayout(frame);
    auto* note = new QLabel("Version 1.3.2 will contain the editor 'enabled spells and buildings', and some small "
                            "variables, like sky color can be changed. It will also contain graphics of objects "
                            "that are edited!",
                            frame);
    note->setObjectName("Label1");
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setMinimumWidth(note->fontMetrics().averageCharWidth() * NoteCharacters);
    layout->addWidget(note);
    layout->addStretch();
    return frame;
}

// The handler keeps a reference to the text, so the header's string has to stay in place as long
// as the window lives. Typing "12" sends HeaderEdited twice, but StepDone waits for
// editingFinished, that is, for Return or the loss of focus. "AIRed" then gives "Edit script of
// Red", and "txtB" gives "Edit alliance mask".
void MdiAllies::BindText(QLineEdit& box, std::string& text)
{
    connect(&box, &QLineEdit::textEdited, this, [this, &text](const QString& typed) {
        text = typed.toStdString();
        m_header.Touch();
        // Taken after Touch, this marks the edit as already shown, so the timer does not redraw
        // for the window's own typing.
        m_shownRevision = m_header.Revision();
        emit HeaderEdited();
    });
    connect(&box, &QLineEdit::editingFinished, this, [this, &box] {
        // "AIRed" holds Red's script; "txtB" and the like an alliance mask.
        const QString name = box.objectName();
        emit StepDone(name.startsWith(QStringLiteral("AI")) ? QStringLiteral("Edit script of ") + name.mid(2)
                                                            : QStringLiteral("Edit alliance mask"));
    });
}

// The redraw comes before the signals, so listeners find the mirrored box and the new masks
// already on screen.
void MdiAllies::Box_Click(int row, int column, bool checked)
{
    m_header.SetChecked(row, column, checked);
    ShowHeader();
    emit HeaderEdited();
    emit StepDone(QStringLiteral("Change alliance"));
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
    // Testing for a difference rather than for a higher number also catches a revision that went
    // down.
    if (m_header.Revision() != m_shownRevision) {
        ShowHeader();
    }
}

// The timer runs on while the window is hidden, so its contents are up to date when it is shown
// again.
void MdiAllies::closeEvent(QCloseEvent* event)
{
    HideInsteadOfClosing(*this, *event);
}

} // namespace tervale::app
