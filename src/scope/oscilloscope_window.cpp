#include "scope/oscilloscope_window.h"

#include "core/message_sink.h"
#include "core/number_text.h"
#include "core/register_map.h"
#include "core/settings_store.h"
#include "link/request_engine.h"
#include "schema/schema_editor.h"
#include "schema/tree_columns.h"
#include "scope/osc_csv.h"
#include "scope/osc_drive_request.h"
#include "scope/osc_knob.h"
#include "scope/osc_scale_field.h"
#include "scope/osc_settings_table.h"
#include "scope/osc_variables.h"
#include "scope/oscilloscope_panel.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Scale of the time knob. The value selected here, times the track bar's multiplier, becomes the
// panel's xTimeScale: the seconds that span the whole width of the screen, not one division.
const QStringList timeBaseCode = {
    QStringLiteral("#v=1  #h=set 1  #e=-3 #d=мс"),
    QStringLiteral("#v=2  #h=set 2  #e=-3 #d=мс #s #p"),
    QStringLiteral("#v=5  #h=set 3  #e=-3 #d=мс #s #p"),
    QStringLiteral("#v=10 #h=set 4  #e=-3 #d=мс "),
    QStringLiteral("#v=20  #h=set 5 #e=-3 #d=мс #s #p"),
    QStringLiteral("#v=50  #h=set 6 #e=-3 #d=мс #s #p"),
    QStringLiteral("#v=0,1  #h=set 7  #d=с #x=+9 #y=-2"),
    QStringLiteral("#v=0,2  #h=set 8  #d=с #x=+3  #s #p"),
    QStringLiteral("#v=0,5  #h=set 9  #d=с #s #p"),
    QStringLiteral("#v=1 #h=set 10 #d=с #x=+3"),
    QStringLiteral("#v=2  #h=set 8  #d=с #x=+3  #s #p"),
    QStringLiteral("#v=5  #h=set 9  #d=с #s #p"),
    QStringLiteral("#v=10 #h=set 10 #d=с #x=+3"),
};

// Scale of the vertical knob. The selected value becomes the panel's yScale, the distance in volts
// from the centre line to the top or bottom edge: at 5, with no shift, a sample of +5 lies on the
// upper edge and one of -5 on the lower.
const QStringList verticalCode = {
    QStringLiteral("#v=0  #h=set 0  #e=-3 #d= mV #x=-3"),
    QStringLiteral("#v=5  #h=set ±5mV  #e=-3 #d= mV #s #p"),
    QStringLiteral("#v=10 #h=set ±10mV  #e=-3 #d= mV  #x=-3"),
    QStringLiteral("#v=50  #h=set ±50mV #e=-3 #d= mV #s #p"),
    QStringLiteral("#v=0,1 #h=set ±0.1V  #d= V   #y=-3 #x=+7 "),
    QStringLiteral("#v=0,5  #h=set ±0.5V  #d= V #s #p"),
    QStringLiteral("#v=1 #h=set ±1V #d= V  #x=+3"),
    QStringLiteral("#v=5  #h=set ±5V #d= V  #s #p"),
    QStringLiteral("#v=10 #h=set ±10V #d= V #x=+3"),
};

// Indexed by the track bar's position, so the number of entries has to match the slider's range of
// 0 to 3 and the caption printed above it.
const int multipliers[] = {1, 10, 100, 1000};

OscKnob* makeKnob(const QString& name, const QStringList& code, const QPoint& captionAt) {
    auto* knob = new OscKnob;
    knob->setObjectName(name);
    knob->setFixedSize(100, 80);
    knob->setCenterX(50);
    knob->setCenterY(45);
    knob->setAngleStartScale(130);
    knob->setAngleStopScale(-130);
    knob->setAngleCursor(10);
    knob->setAngleFillCirDown(45);
    knob->setAngleFillCirUp(225);
    QFont scaleFont(QStringLiteral("Arial"));
    scaleFont.setPixelSize(16);
    knob->setScaleFont(scaleFont);
    knob->setScaleCode(code);
    QFont captionFont = knob->caption()->font();
    captionFont.setPixelSize(9);
    knob->caption()->setFont(captionFont);
    knob->setCaptionAutoCenter(false);
    knob->caption()->move(captionAt);
    return knob;
}

// Items are added in the order of OscVariables, so a box index can be used directly as a variable
// index. start() treats index 0 and below as no variable chosen.
QComboBox* makeVariableBox(const QString& name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (int i = 0; i < OscVariables::count(); ++i)
        box->addItem(OscVariables::text(i));
    return box;
}

// The outline rectangle is one less than the pixmap in each direction because a one-pixel pen
// draws on the far edge as well: 15 by 11 covers 16 by 12. The temporary painter ends with its
// statement, before the pixmap is made into an icon.
QIcon swatch(const QColor& colour) {
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    QPainter(&pixmap).drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

// The toolkit's named colours with a swatch each.
QComboBox* makeColourBox(const QString& name, const QColor& initial) {
    // The colour itself is stored as item data, which is what colourOf() reads back; the visible
    // name is just a label.
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const QString& colour : QColor::colorNames())
        box->addItem(swatch(QColor(colour)), colour, QColor(colour));
    // The initial colour has to equal one of the named colours. Otherwise findData() returns -1
    // and the box is left without a selection.
    box->setCurrentIndex(box->findData(initial));
    return box;
}

// Gives an invalid QColor when the box has no current item, since the item data is then empty.
QColor colourOf(const QComboBox* box) {
    return box->currentData().value<QColor>();
}

// The item whose text equals the box's text becomes the selection (a restored text).
int selectByText(QComboBox* box, const QString& text) {
    // A text that matches no item leaves the selection alone, so the returned index is then the
    // one that was current before, which may be -1.
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
    return box->currentIndex();
}

} // namespace

OscilloscopeWindow::OscilloscopeWindow(QWidget* owner, const OscilloscopeLinks& links)
    : QWidget(owner, Qt::Window), m_links(links), m_engine(links.engine), m_editor(links.editor) {
    setObjectName(QStringLiteral("OscillographForm"));
    setWindowTitle(QStringLiteral("Осциллограф"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(528, 473);

    startRecordingAction = new QAction(QStringLiteral("Старт"), this);
    stopRecordingAction = new QAction(QStringLiteral("Стоп"), this);
    activateDriveRequestAction = new QAction(this);
    saveDataAction = new QAction(QStringLiteral("Сохранить данные…"), this);
    saveImageAction = new QAction(QStringLiteral("Сохранить изображение…"), this);
    connect(startRecordingAction, &QAction::triggered, this, &OscilloscopeWindow::start);
    connect(stopRecordingAction, &QAction::triggered, this, &OscilloscopeWindow::stop);
    connect(saveDataAction, &QAction::triggered, this, [this] { chooseAndSave(false); });
    connect(saveImageAction, &QAction::triggered, this, [this] { chooseAndSave(true); });

    createControls();

    m_request =
        std::make_unique<OscDriveRequest>(links.engine, links.map, links.document, links.editor);
    connect(activateDriveRequestAction, &QAction::triggered, this,
            [this] { m_request->activate(); });
    // A failure that dropped the busy marks ended the polling: the recording stops with what
    // it has instead of drawing the last value on.
    if (m_engine) {
        connect(m_engine, &RequestEngine::activityDropped, this, [this] {
            if (m_running)
                stop();
        });
    }

    // The buffer is the panel's by reference from now on; it has 4 hidden white channels.
    m_panel->setData(&m_capture.data());
    m_deltaT = 0.1;

    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &OscilloscopeWindow::tick);
    updateExportActions();
}

// Covers a window destroyed in mid-recording without a close event: stop() clears the busy mark on
// the engine, which would otherwise stay set with no recording behind it.
OscilloscopeWindow::~OscilloscopeWindow() {
    if (m_running)
        stop();
}

void OscilloscopeWindow::createControls() {
    m_inspector = new OscSettingsTable;
    m_inspector->setFixedWidth(0);
    connect(m_inspector, &OscSettingsTable::edited, this, &OscilloscopeWindow::applyInspectorEdit);

    m_panel = new OscilloscopePanel;
    m_panel->setObjectName(QStringLiteral("Oscilloscope"));
    m_panel->setColor(QColor(0x36, 0x36, 0x36));
    m_panel->setOuterBevel(OscilloscopePanelBevel::None);
    m_panel->setInnerBevel(OscilloscopePanelBevel::None);
    m_panel->setYScale(1);
    m_panel->setXTimeScale(1);
    m_panel->setXDataDt(0.01);
    m_panel->setSyncChannel(0);
    m_panel->setSensitivity(0.05);
    m_panel->setXScale(1);
    m_panel->setLightCoeff(2);
    m_panel->setAutoReducing(false);
    m_panel->setMinimumSize(200, 200);

    m_knob1 = makeKnob(QStringLiteral("OscKnob1"), timeBaseCode, QPoint(41, 39));
    m_knob2 = makeKnob(QStringLiteral("OscKnob2"), verticalCode, QPoint(40, 39));
    connect(m_knob1, &OscKnob::changed, this, &OscilloscopeWindow::applyTimeBase);
    connect(m_knob2, &OscKnob::changed, this,
            [this] { m_panel->setYScale(m_knob2->curValueReal()); });

    m_trackBar = new QSlider(Qt::Horizontal);
    m_trackBar->setObjectName(QStringLiteral("cxTrackBar1"));
    m_trackBar->setRange(0, 3);
    m_trackBar->setPageStep(1);
    m_trackBar->setTickPosition(QSlider::TicksAbove);
    m_trackBar->setTickInterval(1);
    connect(m_trackBar, &QSlider::valueChanged, this, &OscilloscopeWindow::applyTrackBar);

    auto* xGroup = new QGroupBox(QStringLiteral(" Развертка по X "));
    auto* xLayout = new QVBoxLayout(xGroup);
    xLayout->addWidget(m_knob1, 0, Qt::AlignHCenter);
    auto* multiplierLabel = new QLabel(QStringLiteral("x1    x10   x100  x1000"));
    xLayout->addWidget(multiplierLabel);
    xLayout->addWidget(m_trackBar);
    auto* yGroup = new QGroupBox(QStringLiteral("Масштаб по Y"));
    auto* yLayout = new QVBoxLayout(yGroup);
    yLayout->addWidget(m_knob2, 0, Qt::AlignHCenter);
    auto* right = new QVBoxLayout;
    right->addWidget(xGroup);
    right->addWidget(yGroup);
    right->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(m_inspector);
    top->addWidget(m_panel, 1);
    top->addLayout(right);

    // Channel A, and channel B that exists without being shown.
    m_comboA = makeVariableBox(QStringLiteral("cxComboBox1"));
    m_comboB = makeVariableBox(QStringLiteral("cxComboBox2"));
    m_scaleA = new OscScaleField(QStringLiteral("[0-9]+,?[0-9]*"), QStringLiteral("1000"));
    m_scaleA->setObjectName(QStringLiteral("cxMaskEdit1"));
    m_scaleB = new OscScaleField(QStringLiteral("[0-9]+,?\\d?\\d?"), QStringLiteral("20"));
    m_scaleB->setObjectName(QStringLiteral("cxMaskEdit2"));
    m_unitA = new QLabel(QStringLiteral("[] в 1 В"));
    m_unitA->setObjectName(QStringLiteral("Label6"));
    m_unitB = new QLabel(QStringLiteral("[] в 1 В"));
    m_unitB->setObjectName(QStringLiteral("Label8"));
    m_colourA = makeColourBox(QStringLiteral("ColorChA"), Qt::white);
    m_colourB = makeColourBox(QStringLiteral("ColorChB"), Qt::yellow);
    connect(m_comboA, &QComboBox::currentIndexChanged, this,
            [this] { variableChanged(m_comboA, m_unitA); });
    connect(m_comboB, &QComboBox::currentIndexChanged, this,
            [this] { variableChanged(m_comboB, m_unitB); });
    connect(m_colourA, &QComboBox::currentIndexChanged, this,
            [this] { m_panel->setChannelColor(0, colourOf(m_colourA)); });
    connect(m_colourB, &QComboBox::currentIndexChanged, this,
            [this] { m_panel->setChannelColor(1, colourOf(m_colourB)); });

    m_startStop = new QToolButton;
    m_startStop->setObjectName(QStringLiteral("StartStopButton"));
    m_startStop->setDefaultAction(startRecordingAction);
    m_settingsButton = new QPushButton(QStringLiteral("Настройка"));
    connect(m_settingsButton, &QPushButton::clicked, this,
            [this] { m_inspector->setFixedWidth(m_inspector->width() > 0 ? 0 : 250); });
    m_closeButton = new QPushButton(QStringLiteral("Закрыть"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* saveData = new QToolButton;
    saveData->setDefaultAction(saveDataAction);
    auto* saveImage = new QToolButton;
    saveImage->setDefaultAction(saveImageAction);

    auto* channelGroup = new QGroupBox(QStringLiteral(" Настройка канала "));
    auto* grid = new QGridLayout(channelGroup);
    auto* labelA = new QLabel(QStringLiteral("Канал А"));
    auto* scaleLabelA = new QLabel(QStringLiteral("Масштаб:"));
    grid->addWidget(labelA, 0, 0);
    grid->addWidget(m_comboA, 0, 1);
    grid->addWidget(scaleLabelA, 0, 2);
    grid->addWidget(m_scaleA, 0, 3);
    grid->addWidget(m_unitA, 0, 4);
    grid->addWidget(m_colourA, 0, 5);
    auto* labelB = new QLabel(QStringLiteral("Канал В"));
    auto* scaleLabelB = new QLabel(QStringLiteral("Масштаб:"));
    const QList<QWidget*> channelB = {labelB, m_comboB, scaleLabelB, m_scaleB, m_unitB, m_colourB};
    for (int i = 0; i < channelB.size(); ++i) {
        grid->addWidget(channelB[i], 1, i);
        channelB[i]->hide();
    }
    auto* buttons = new QGridLayout;
    buttons->addWidget(m_startStop, 0, 0);
    buttons->addWidget(m_settingsButton, 0, 1);
    buttons->addWidget(m_closeButton, 0, 2);
    buttons->addWidget(saveData, 1, 0, 1, 2);
    buttons->addWidget(saveImage, 1, 2);
    grid->addLayout(buttons, 0, 6, 2, 1);

    auto* client = new QVBoxLayout(this);
    client->addLayout(top, 1);
    client->addWidget(channelGroup);
    setMinimumSize(520, 340);
}

// Units of the variable per volt, from channel A's field. It is read anew for each sample, so an
// edit during a recording applies to the samples that follow. The caption multiplies volts by it
// to get back to the variable's unit.
double OscilloscopeWindow::channelScale() const {
    return m_scaleA->value();
}

void OscilloscopeWindow::variableChanged(QComboBox* box, QLabel* unitLabel) {
    unitLabel->setText(OscVariables::unitLabel(box->currentIndex()));
}

void OscilloscopeWindow::applyTimeBase() {
    const double timeBase = m_knob1->curValueReal() * m_multiplier;
    m_panel->setXTimeScale(timeBase);
    m_capture.setSweepLength(OscCapture::sweepOnChange(timeBase, m_deltaT));
}

void OscilloscopeWindow::applyTrackBar() {
    // Position 2 selects the multiplier 100. The clamp keeps the index inside the table.
    const int position = std::clamp(m_trackBar->value(), 0, 3);
    m_multiplier = multipliers[position];
    applyTimeBase();
}

void OscilloscopeWindow::start() {
    BusySet* busy = m_engine ? &m_engine->busy() : nullptr;
    if (busy)
        busy->set(BusyMark::OscilloscopeActive);
    if (busy && busy->has(BusyMark::Monitoring) && m_links.stopMonitoring)
        m_links.stopMonitoring();

    m_selected.clear();
    for (QComboBox* box : {m_comboA, m_comboB}) {
        const int index = selectByText(box, box->currentText());
        if (index > 0)
            m_selected << OscVariables::name(index);
    }
    auto refuse = [this, busy](const QString& text) {
        messages().information(text);
        if (busy)
            busy->clear(BusyMark::OscilloscopeActive);
    };
    if (m_selected.isEmpty()) {
        refuse(QStringLiteral("Не выбраны переменные!"));
        return;
    }
    // Without a register the drive cannot be asked for it; without a monitor row there is
    // nothing to sample.
    const QString& name = m_selected.first();
    if (!m_links.map || !m_links.map->findRow(name)) {
        refuse(QStringLiteral("Переменной \"%1\" нет в таблице регистров: запись невозможна.")
                   .arg(name));
        return;
    }
    if (!m_editor || !m_editor->findRow(TreeKind::Monitor, name)) {
        refuse(QStringLiteral("Переменной \"%1\" нет в дереве мониторинга: запись невозможна.")
                   .arg(name));
        return;
    }

    m_running = true;
    m_startStop->setDefaultAction(stopRecordingAction);
    m_comboA->setEnabled(false);
    m_comboB->setEnabled(false);

    m_capture.restart();
    m_runDeltaT = m_deltaT;
    m_panel->setDataHidden(false);
    m_panel->setXDataDt(m_deltaT);
    applyTrackBar();
    const double timeBase = m_knob1->curValueReal() * m_multiplier;
    m_panel->setXTimeScale(timeBase);
    m_capture.setSweepLength(OscCapture::sweepAtStart(timeBase, m_deltaT));
    m_panel->setYScale(m_knob2->curValueReal());
    m_panel->setChannelVisible(0, true);
    m_panel->setChannelColor(0, colourOf(m_colourA));
    m_panel->setChannelColor(1, colourOf(m_colourB));

    m_lastValue = 0.0;
    m_request->setCapture(name, m_deltaT, true);
    activateDriveRequestAction->trigger();

    m_timer.setInterval(static_cast<int>(std::lround(m_deltaT * 1000.0)));
    m_timer.start();
    updateExportActions();
}

void OscilloscopeWindow::stop() {
    if (m_engine)
        m_engine->busy().clear(BusyMark::OscilloscopeActive);
    m_timer.stop();
    m_request->stop();
    m_request->setCapture(QString(), m_deltaT, false);
    m_running = false;
    m_startStop->setDefaultAction(startRecordingAction);
    m_comboA->setEnabled(true);
    m_comboB->setEnabled(true);
    updateExportActions();
}

void OscilloscopeWindow::tick() {
    if (m_selected.isEmpty())
        return;
    // The last value is repeated when the row is gone or does not read. The sample is the
    // decoded value with every digit, not the rounded one the tree shows.
    double v = 0.0;
    if (m_editor && m_editor->displayNumber(TreeKind::Monitor, m_selected.first(), &v))
        m_lastValue = v;
    m_capture.append(m_lastValue, channelScale());
    m_panel->dataChanged();
    updateExportActions();
}

void OscilloscopeWindow::updateExportActions() {
    const bool any = m_capture.length() > 0;
    saveDataAction->setEnabled(any);
    saveImageAction->setEnabled(any);
}

void OscilloscopeWindow::applyInspectorEdit(const QString& name, const QString& text) {
    const bool on = text == QLatin1String("True");
    const double number = NumberText::toNumberOrZero(text);
    const int integer = NumberText::saturatedInt(number);
    const QColor colour(text);
    if (name == QLatin1String("AutoReducing"))
        m_panel->setAutoReducing(on);
    else if (name == QLatin1String("BevelColor") && colour.isValid())
        m_panel->setBevelColor(colour);
    else if (name == QLatin1String("BorderDepth"))
        m_panel->setBorderDepth(integer);
    else if (name == QLatin1String("Color") && colour.isValid())
        m_panel->setColor(colour);
    else if (name == QLatin1String("ColorOfGrid") && colour.isValid())
        m_panel->setColorOfGrid(colour);
    else if (name == QLatin1String("FocusRectPercent"))
        m_panel->setFocusRectPercent(integer);
    else if (name == QLatin1String("GridHParts"))
        m_panel->setGridHParts(integer);
    else if (name == QLatin1String("GridVParts"))
        m_panel->setGridVParts(integer);
    else if (name == QLatin1String("LightCoeff"))
        m_panel->setLightCoeff(number);
    else if (name == QLatin1String("Sensitivity"))
        m_panel->setSensitivity(number);
    else if (name == QLatin1String("ShowFocusRect"))
        m_panel->setShowFocusRect(on);
    else if (name == QLatin1String("ShowGrid"))
        m_panel->setShowGrid(on);
    else if (name == QLatin1String("ShowMainTicks"))
        m_panel->setShowMainTicks(on);
    else if (name == QLatin1String("SyncronizingChannel"))
        m_panel->setSyncChannel(integer);
    else if (name == QLatin1String("SyncronizingMode"))
        m_panel->setSyncMode(text == QLatin1String("По переднему фронту")
                                 ? OscilloscopePanelSyncMode::Rising
                                 : OscilloscopePanelSyncMode::Falling);
    else if (name == QLatin1String("DeltaT") && number > 0)
        m_deltaT = number / 1000.0; // in effect from the next Start
}

void OscilloscopeWindow::fillInspector() {
    auto& in = *m_inspector;
    in.setText(QStringLiteral("ColorOfGrid"), OscSettingsTable::colourText(m_panel->colorOfGrid()));
    in.setText(QStringLiteral("BevelColor"), OscSettingsTable::colourText(m_panel->bevelColor()));
    in.setText(QStringLiteral("Color"), OscSettingsTable::colourText(m_panel->color()));
    in.setText(QStringLiteral("BorderDepth"), QString::number(m_panel->borderDepth()));
    in.setText(QStringLiteral("GridHParts"), QString::number(m_panel->gridHParts()));
    in.setText(QStringLiteral("GridVParts"), QString::number(m_panel->gridVParts()));
    in.setText(QStringLiteral("FocusRectPercent"), QString::number(m_panel->focusRectPercent()));
    in.setText(QStringLiteral("SyncronizingChannel"), QString::number(m_panel->syncChannel()));
    in.setText(QStringLiteral("Sensitivity"), NumberText::fromNumber(m_panel->sensitivity()));
    in.setText(QStringLiteral("LightCoeff"), NumberText::fromNumber(m_panel->lightCoeff()));
    in.setText(QStringLiteral("ShowGrid"), OscSettingsTable::boolText(m_panel->showGrid()));
    in.setText(QStringLiteral("ShowFocusRect"),
               OscSettingsTable::boolText(m_panel->showFocusRect()));
    in.setText(QStringLiteral("ShowMainTicks"),
               OscSettingsTable::boolText(m_panel->showMainTicks()));
    in.setText(QStringLiteral("AutoReducing"), OscSettingsTable::boolText(m_panel->autoReducing()));
    in.setText(QStringLiteral("SyncronizingMode"),
               m_panel->syncMode() == OscilloscopePanelSyncMode::Rising
                   ? QStringLiteral("По переднему фронту")
                   : QStringLiteral("По заднему фронту"));
    in.setText(QStringLiteral("DeltaT"), NumberText::fromNumber(m_deltaT * 1000.0));
}

void OscilloscopeWindow::showEvent(QShowEvent* event) {
    if (!m_shown) {
        m_shown = true;
        restoreSettings(*SettingsStore::open());
        if (QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        m_inspector->setFixedWidth(0);
        fillInspector();
        m_panel->setChannelColor(0, colourOf(m_colourA));
        m_panel->setChannelColor(1, colourOf(m_colourB));
    }
    QWidget::showEvent(event);
}

// The recording is ended before the settings are saved. The window deletes itself after an
// accepted close, so the settings are synced here while the store is still open.
void OscilloscopeWindow::closeEvent(QCloseEvent* event) {
    if (m_links.closed)
        m_links.closed();
    stop();
    m_selected.clear();
    event->accept();
    QWidget::closeEvent(event);
    auto settings = SettingsStore::open();
    saveSettings(*settings);
    settings->sync();
}

bool OscilloscopeWindow::saveData(const QString& path, QString* error) const {
    OscCsvCapture c;
    const int index =
        m_comboA->currentIndex() > 0 ? m_comboA->currentIndex() : m_comboB->currentIndex();
    c.variable = OscVariables::text(index);
    c.unit = OscVariables::unit(index).mid(1).chopped(1);
    c.scale = channelScale();
    c.deltaT = m_runDeltaT;
    c.date = QDateTime::currentDateTime();
    c.values = m_capture.values();
    c.volts = m_capture.data()[0];
    return OscCsv::write(path, c, error);
}

bool OscilloscopeWindow::saveImage(const QString& path, QString* error) {
    if (m_panel->renderPicture().save(path, "PNG"))
        return true;
    if (error)
        *error = QStringLiteral("не удалось записать файл");
    return false;
}

// Shared by both export actions. The file dialog can be replaced through m_links.chooseSaveFile;
// in either case an empty path means the choice was cancelled, and nothing is written or reported.
void OscilloscopeWindow::chooseAndSave(bool image) {
    const QString caption =
        image ? QStringLiteral("Сохранить изображение") : QStringLiteral("Сохранить данные");
    const QString filter =
        image ? QStringLiteral("Изображения PNG (*.png)") : QStringLiteral("Данные CSV (*.csv)");
    const QString suffix = image ? QStringLiteral("png") : QStringLiteral("csv");
    QString path;
    if (m_links.chooseSaveFile)
        path = m_links.chooseSaveFile(this, caption, filter, suffix);
    else
        path = QFileDialog::getSaveFileName(this, caption, QString(), filter);
    if (path.isEmpty())
        return;
    // A suffix is added only where there is none: "run1" becomes "run1.csv", while "run1.txt" is
    // kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    QString error;
    const bool saved = image ? saveImage(path, &error) : saveData(path, &error);
    if (!saved)
        messages().error(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(path, error));
}
