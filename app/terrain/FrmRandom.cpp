/*
 * Lets the user set up a random level, runs the generator on it and keeps the one window for doing
 * so. A click on the button reads all the controls into plain inputs, checks the seed, asks about
 * a long run, and then runs the generator while the window is minimised. The m_running flag spans
 * that run and blocks both a second start and a close, because events are still handled meanwhile.
 * The holder creates the window when there is none, and the Discarded signal tells it to forget a
 * closed one.
 */
#include "terrain/FrmRandom.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "editors/ToolWindow.h"

namespace tervale::app {
namespace {

// The player boxes in player order, each under a square of its colour.
struct PlayerBox {
    // Object names of the check box and of the coloured square above it.
    const char* name;
    const char* shape;
    QColor colour;
};
// The position here is the player's index in m_players and in the inputs' Players, so reordering
// the entries would give a box to another player.
const std::array<PlayerBox, 4> PlayerBoxes{{{"chkBlue", "Shape1", QColor(0, 0, 255)},
                                            {"chkRed", "Shape2", QColor(255, 0, 0)},
                                            {"chkYellow", "Shape3", QColor(255, 255, 0)},
                                            {"chkGreen", "Shape4", QColor(0, 255, 0)}}};
constexpr int ShapePixels = 12;

// The symmetry list: what each entry says, in the engine's order of modes.
struct SymmetryEntry {
    fairness::SymmetryMode mode;
    const char* text;
};
// The combo box is filled in this order and Inputs() uses its current index to look up the mode
// here, so index 3 means Point. Entries must not be sorted or filtered in the box alone.
const std::array<SymmetryEntry, 5> SymmetryEntries{{{fairness::SymmetryMode::None, "None"},
                                                    {fairness::SymmetryMode::MirrorX, "Mirror left-right (mirror-x)"},
                                                    {fairness::SymmetryMode::MirrorY, "Mirror top-bottom (mirror-y)"},
                                                    {fairness::SymmetryMode::Point, "Half turn (point)"},
                                                    {fairness::SymmetryMode::Quad, "Quarter turns (quad)"}}};

std::string Text(const QLineEdit* box)
{
    return box->text().toStdString();
}

} // namespace

FrmRandom::FrmRandom(shell::ProgramState& state, shell::Host& host, const std::filesystem::path& programFolder,
                     QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host)
{
    setObjectName("frmRandom");
    setWindowTitle("Create Random Map");
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel("With this dialog box, you can control every aspect of the new random-made map. Click "
                             "'start' to create the new map!",
                             this);
    intro->setObjectName("Label1");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* counts = new QGridLayout;
    layout->addLayout(counts);
    // Each call takes the next free row, so the order of these calls is the order on screen.
    m_txtIslands = NewCount(*counts, this, "Label2", "Number of islands:", "txtIslands", "15");
    m_txtLands = NewCount(*counts, this, "Label3", "Number of low-lands:", "txtLands", "15");
    m_txtFilters = NewCount(*counts, this, "lblFilters", "Number of land filters:", "txtFilters", "5");
    m_chkDelete = NewCheckBox(this, "chkDelete", "Delete old map");
    layout->addWidget(m_chkDelete);

    auto* units = new QGroupBox("Units:", this);
    units->setObjectName("frmUnits");
    layout->addWidget(units);
    auto* unitRows = new QGridLayout(units);
    m_txtForests = NewCount(*unitRows, units, "Label4", "Number of forests:", "txtForests", "15");
    m_txtWildMen = NewCount(*unitRows, units, "Label5", "Number of wildmen-groups:", "txtWildMen", "15");
    m_chkShamen = NewCheckBox(units, "chkShamen", "Place shamen:");
    // The two counts above took rows 0 and 1, so the shamen go in row 2. A further count added
    // before this line needs these row numbers raised.
    unitRows->addWidget(m_chkShamen, 2, 0, Qt::AlignBottom);
    unitRows->addWidget(NewPlayerBoxes(units), 2, 1);
    // The rows come without a parent; adding them to the window's layout gives them their owner.
    layout->addLayout(NewFairRows());

    m_cmdCreate = NewPictureButton(this, "cmdCreate", "Create the map!");
    SetButtonPicture(*m_cmdCreate, programFolder, "create.gif");
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName("buttonRow");
    buttonRow->addStretch();
    buttonRow->addWidget(m_cmdCreate);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    connect(m_cmdCreate, &QToolButton::clicked, this, &FrmRandom::cmdCreate_Click);
}

// Adds the caption and its box side by side and returns the box for the caller to keep. On a new
// grid the first call uses row 0; the second finds a row count of 1 and uses row 1.
QLineEdit* FrmRandom::NewCount(QGridLayout& rows, QWidget* parent, const char* labelName, const QString& label,
                               const char* name, const QString& text)
{
    auto* caption = new QLabel(label, parent);
    caption->setObjectName(labelName);
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    caption->setBuddy(box);
    // An empty grid counts one row already.
    const int row = rows.count() == 0 ? 0 : rows.rowCount();
    rows.addWidget(caption, row, 0);
    rows.addWidget(box, row, 1);
    return box;
}

QCheckBox* FrmRandom::NewCheckBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // Checked from the start, so a new window deletes the old map and places shamen for all four
    // players unless the user says otherwise.
    box->setChecked(true);
    return box;
}

// Besides returning the row of squares and boxes, this fills m_players, which Inputs() reads
// without a null check. It must therefore run in the constructor.
QWidget* FrmRandom::NewPlayerBoxes(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t player = 0; player < PlayerBoxes.size(); ++player) {
        const int column = static_cast<int>(player);
        QFrame* shape = NewSwatch(row, PlayerBoxes[player].colour, PlayerBoxes[player].shape);
        shape->setFixedSize(ShapePixels, ShapePixels);
        grid->addWidget(shape, 0, column, Qt::AlignHCenter);
        m_players[player] = NewCheckBox(row, PlayerBoxes[player].name, QString());
        grid->addWidget(m_players[player], 1, column, Qt::AlignHCenter);
    }
    return row;
}

QGridLayout* FrmRandom::NewFairRows()
{
    auto* rows = new QGridLayout;
    rows->setObjectName("fairRows");
    auto* seedLabel = new QLabel("Seed:", this);
    seedLabel->setObjectName("lblSeed");
    m_txtSeed = new QLineEdit(this);
    m_txtSeed->setObjectName("txtSeed");
    m_txtSeed->setPlaceholderText("new each time");
    m_txtSeed->setToolTip("Empty: a new seed from the clock each time. The same seed and counts make the same map.");
    // Twenty digits are enough for the largest 64-bit number, 18446744073709551615, but also let
    // larger ones through, such as twenty nines. The validator only limits typing, so
    // cmdCreate_Click still tests whether the seed is valid.
    m_txtSeed->setValidator(new QRegularExpressionValidator(QRegularExpression("\\s*[0-9]{0,20}\\s*"), m_txtSeed));
    seedLabel->setBuddy(m_txtSeed);
    m_lblSeedUsed = new QLabel(this);
    m_lblSeedUsed->setObjectName("lblSeedUsed");
    m_lblSeedUsed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(seedLabel, 0, 0);
    rows->addWidget(m_txtSeed, 0, 1);
    rows->addWidget(m_lblSeedUsed, 0, 2);

    auto* symmetryLabel = new QLabel("Symmetry:", this);
    symmetryLabel->setObjectName("lblSymmetry");
    m_cboSymmetry = new QComboBox(this);
    m_cboSymmetry->setObjectName("cboSymmetry");
    for (const SymmetryEntry& entry : SymmetryEntries) {
        // The mode's name is stored as the item's data beside the text shown; Inputs() goes by the
        // index instead.
        m_cboSymmetry->addItem(entry.text, QString::fromStdString(fairness::SymmetryModeName(entry.mode)));
    }
    m_cboSymmetry->setToolTip("A symmetric map gives every player the same land: Blue pairs with Red and Yellow "
                              "with Green, and quarter turns place all four.");
    symmetryLabel->setBuddy(m_cboSymmetry);
    rows->addWidget(symmetryLabel, 1, 0);
    // Spans two columns, under both the seed box and the label of the seed used.
    rows->addWidget(m_cboSymmetry, 1, 1, 1, 2);
    return rows;
}

terrain::SeedText FrmRandom::SeedInput() const
{
    return terrain::ReadSeedText(Text(m_txtSeed));
}

terrain::RandomLevelInputs FrmRandom::Inputs() const
{
    terrain::RandomLevelInputs inputs;
    inputs.Islands = terrain::CountFromText(Text(m_txtIslands));
    inputs.Lands = terrain::CountFromText(Text(m_txtLands));
    inputs.Filters = terrain::FilterCountFromText(Text(m_txtFilters));
    inputs.Forests = terrain::CountFromText(Text(m_txtForests));
    inputs.WildMen = terrain::CountFromText(Text(m_txtWildMen));
    inputs.DeleteOld = m_chkDelete->isChecked();
    inputs.PlaceShamen = m_chkShamen->isChecked();
    for (std::size_t player = 0; player < m_players.size(); ++player) {
        inputs.Players[player] = m_players[player]->isChecked();
    }
    // The index is -1 when nothing is selected; that becomes 0, which is None. An index past the
    // table would throw.
    inputs.Symmetry = SymmetryEntries.at(static_cast<std::size_t>(std::max(m_cboSymmetry->currentIndex(), 0))).mode;
    return inputs;
}

void FrmRandom::cmdCreate_Click()
{
    // The generator handles events while it runs, so this method can be entered again before the
    // first call has returned.
    if (m_running) {
        return;
    }
    // Taken once, before the window is minimised, so the run and its summary use the same values.
    const terrain::RandomLevelInputs inputs = Inputs();
    const terrain::SeedText seedText = SeedInput();
    if (!seedText.Valid) {
        m_host.ShowMessage(terrain::BadSeedMessage, "Create Random Map", shell::MessageButtons::Ok);
        return;
    }
    // The question is put only for a long run; any answer but Yes leaves the level and the window
    // as they are.
    if (terrain::IsLongRun(inputs) && m_host.ShowMessage(terrain::LongRunQuestion, "Create Random Map",
                                                         shell::MessageButtons::YesNo) != shell::MessageAnswer::Yes) {
        return;
    }
    // Set before the signal, so that its receivers already see IsRunning() as true.
    m_running = true;
    emit RunStarting();
    QWidget& frame = WindowFrame(*this);
    frame.showMinimized();
    // The generator lets events run after the window is minimised and after
    // every step, so the map and the status bar show its progress.
    const std::uint64_t seed = seedText.Seed.value_or(shell::RandomSource::ClockSeed());
    terrain::RandomLevel generator(m_state, m_host);
    // A run that returns false gets no summary, but the steps below still show its seed, put the
    // window away and report the end.
    if (generator.Run(inputs, seed)) {
        m_host.SetStatusText(terrain::RunSummary(inputs, seed));
    }
    m_lblSeedUsed->setText(QStringLiteral("Seed used: %1").arg(seed));
    // Restored before it is hidden; otherwise the next Show() would bring back a minimised window.
    // Hiding is not closing, so the window survives with its values.
    frame.showNormal();
    frame.hide();
    // Cleared before the signal, so that receivers of RunFinished may close the window or start
    // another run.
    m_running = false;
    emit RunFinished();
}

void FrmRandom::closeEvent(QCloseEvent* event)
{
    // The window cannot go while the generator that it started is running.
    if (m_running) {
        event->ignore();
        return;
    }
    event->accept();
    // Sent while the window still exists; its deletion follows from the delete-on-close attribute
    // that the holder sets.
    emit Discarded();
}

FrmRandomHolder::FrmRandomHolder(shell::ProgramState& state, shell::Host& host, std::filesystem::path programFolder,
                                 Placer place)
    : m_state(state), m_host(host), m_programFolder(std::move(programFolder)), m_place(std::move(place))
{
}

FrmRandomHolder::~FrmRandomHolder()
{
    // The connected lambda holds a pointer to this holder, and a window owned by another parent
    // can outlive it. Closing that window later would otherwise write into a destroyed object.
    QObject::disconnect(m_discarded);
    // A window placed elsewhere belongs to its new parent.
    if (m_window != nullptr && m_window->parent() == nullptr) {
        delete m_window;
    }
}

// Works for a new window, one hidden after a run and one already open. The reference is good only
// until the user closes the window.
FrmRandom& FrmRandomHolder::Show()
{
    if (m_window == nullptr) {
        m_window = new FrmRandom(m_state, m_host, m_programFolder);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        // Qt deletes a closed window later, from the event loop. Forgetting it at once means that
        // a Show() in between makes a new window instead of reviving the dying one.
        m_discarded = QObject::connect(m_window, &FrmRandom::Discarded, [this] { m_window = nullptr; });
        // Placed before the first show and before WindowFrame is asked, since placing can give the
        // window a new parent.
        if (m_place) {
            m_place(*m_window);
        }
    }
    m_window->show();
    // After a run it was the frame that was hidden, so showing the window alone is not enough.
    QWidget& frame = WindowFrame(*m_window);
    frame.show();
    frame.raise();
    return *m_window;
}

} // namespace tervale::app
