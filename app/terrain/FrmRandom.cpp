#include "terrain/FrmRandom.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "editors/ToolWindow.h"

namespace tervale::app {
namespace {

// The player boxes in player order, each under a square of its colour.
struct PlayerBox {
    const char* name;
    const char* shape;
    QColor colour;
};
const std::array<PlayerBox, 4> PlayerBoxes{{{"chkBlue", "Shape1", QColor(0, 0, 255)},
                                            {"chkRed", "Shape2", QColor(255, 0, 0)},
                                            {"chkYellow", "Shape3", QColor(255, 255, 0)},
                                            {"chkGreen", "Shape4", QColor(0, 255, 0)}}};
constexpr int ShapePixels = 12;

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
    unitRows->addWidget(m_chkShamen, 2, 0, Qt::AlignBottom);
    unitRows->addWidget(NewPlayerBoxes(units), 2, 1);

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
    box->setChecked(true);
    return box;
}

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
    return inputs;
}

void FrmRandom::cmdCreate_Click()
{
    if (m_running) {
        return;
    }
    const terrain::RandomLevelInputs inputs = Inputs();
    if (terrain::IsLongRun(inputs) && m_host.ShowMessage(terrain::LongRunQuestion, "Create Random Map",
                                                         shell::MessageButtons::YesNo) != shell::MessageAnswer::Yes) {
        return;
    }
    m_running = true;
    emit RunStarting();
    QWidget& frame = WindowFrame(*this);
    frame.showMinimized();
    // The generator lets events run after the window is minimised and after
    // every step, so the map and the status bar show its progress.
    terrain::RandomLevel generator(m_state, m_host);
    if (generator.Run(inputs)) {
        m_host.SetStatusText(terrain::RunSummary(inputs));
    }
    frame.showNormal();
    frame.hide();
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
    emit Discarded();
}

FrmRandomHolder::FrmRandomHolder(shell::ProgramState& state, shell::Host& host, std::filesystem::path programFolder,
                                 Placer place)
    : m_state(state), m_host(host), m_programFolder(std::move(programFolder)), m_place(std::move(place))
{
}

FrmRandomHolder::~FrmRandomHolder()
{
    QObject::disconnect(m_discarded);
    // A window placed elsewhere belongs to its new parent.
    if (m_window != nullptr && m_window->parent() == nullptr) {
        delete m_window;
    }
}

FrmRandom& FrmRandomHolder::Show()
{
    if (m_window == nullptr) {
        m_window = new FrmRandom(m_state, m_host, m_programFolder);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_discarded = QObject::connect(m_window, &FrmRandom::Discarded, [this] { m_window = nullptr; });
        if (m_place) {
            m_place(*m_window);
        }
    }
    m_window->show();
    QWidget& frame = WindowFrame(*m_window);
    frame.show();
    frame.raise();
    return *m_window;
}

} // namespace tervale::app
