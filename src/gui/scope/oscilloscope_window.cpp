#include "gui/scope/oscilloscope_window.h"

#include "core/message_sink.h"
#include "core/number_text.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/settings_store.h"
#include "gui/scope/osc_colours.h"
#include "gui/scope/osc_knob.h"
#include "gui/scope/osc_scale_field.h"
#include "gui/scope/osc_settings_table.h"
#include "gui/scope/oscilloscope_panel.h"
#include "link/request_engine.h"
#include "params/row_content.h"
#include "params/schema_editor.h"
#include "params/tree_columns.h"
#include "scope/osc_csv.h"
#include "scope/osc_delta_t.h"
#include "scope/osc_drive_request.h"
#include "scope/osc_knob_scale.h"
#include "scope/osc_variables.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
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
    // The labels at the sides of the scale reach beyond the 100 pixels of the dial by up to
    // half their width: the knob grows by that on each side, the dial stays as it is.
    const QFontMetrics metrics(scaleFont);
    int widest = 0;
    for (const OscKnobPosition& p : knob->positions())
        widest = std::max(widest, metrics.horizontalAdvance(OscKnobScale::valueText(p.value) +
                                                            p.dimension.trimmed()));
    const int margin = (widest + 1) / 2;
    knob->setFixedSize(100 + 2 * margin, 80);
    knob->setCenterX(50 + margin);
    knob->caption()->move(captionAt + QPoint(margin, 0));
    return knob;
}

QComboBox* makeVariableBox(const QString& name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (int i = 0; i < OscVariables::count(); ++i)
        box->addItem(OscVariables::text(i));
    return box;
}

// The named colours with a swatch each.
QComboBox* makeColourBox(const QString& name, const QColor& initial) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const QString& colour : OscColours::names()) {
        const QColor c = OscColours::fromText(colour);
        box->addItem(OscColours::swatch(c), colour, c);
    }
    box->setCurrentIndex(box->findData(initial));
    return box;
}

QColor colourOf(const QComboBox* box) {
    return box->currentData().value<QColor>();
}

// A length in seconds as the knob would name it.
QString secondsText(double seconds) {
    if (seconds < 1.0)
        return NumberText::fromNumber(seconds * 1000.0) + QStringLiteral(" мс");
    return NumberText::fromNumber(seconds) + QStringLiteral(" с");
}

} // namespace

OscilloscopeWindow::OscilloscopeWindow(QWidget* owner, const OscilloscopeLinks& links)
    : QWidget(owner, Qt::Window), m_links(links), m_engine(links.engine), m_editor(links.editor) {
    setObjectName(QStringLiteral("OscillographForm"));
    setWindowTitle(QStringLiteral("Осциллограф"));
    setAttribute(Qt::WA_DeleteOnClose);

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
    // it has instead of drawing the last value on. Monitoring has stopped too; it is not
    // started again on a failing link.
    if (m_engine) {
        connect(m_engine, &RequestEngine::activityDropped, this, [this] {
            m_stoppedMonitoring = false;
            if (m_running)
                stop();
        });
    }
    // A sample is taken when the variable's value arrives, not when a timer says so.
    if (m_editor) {
        connect(m_editor, &SchemaEditor::monitorValueArrived, this, [this](const QString& name) {
            if (m_running && !m_selected.isEmpty() && name == m_selected.first())
                takeSample();
        });
    }

    // The buffer is the panel's by reference from now on; it has 4 hidden white channels.
    m_panel->setData(&m_capture.data());
    m_deltaT = OscDeltaT::fallback;
    updateExportActions();
    resize(openingSize());
}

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
    // The capture starts sweeps at the trigger; the screen draws them as they are, and a
    // trace at or past full scale along the screen's edge rather than out of sight.
    m_panel->setTriggerSearch(false);
    m_panel->setClampToScreen(true);
    m_panel->setMinimumSize(200, 200);

    m_knob1 = makeKnob(QStringLiteral("OscKnob1"), timeBaseCode, QPoint(41, 39));
    m_knob2 = makeKnob(QStringLiteral("OscKnob2"), verticalCode, QPoint(40, 39));
    connect(m_knob1, &OscKnob::changed, this, &OscilloscopeWindow::applyTimeBase);
    connect(m_knob2, &OscKnob::changed, this, [this] {
        m_panel->setYScale(m_knob2->curValueReal());
        updateTrigger();
    });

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
    m_waitLabel = new QLabel(QStringLiteral("Ожидание синхронизации"));
    m_waitLabel->setObjectName(QStringLiteral("WaitLabel"));
    m_waitLabel->setAlignment(Qt::AlignCenter);
    m_waitLabel->setWordWrap(true);
    m_waitLabel->hide();
    auto* right = new QVBoxLayout;
    right->addWidget(xGroup);
    right->addWidget(yGroup);
    right->addWidget(m_waitLabel);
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
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        m_inspector->setFixedWidth(m_inspector->width() > 0 ? 0 : m_inspector->preferredWidth());
    });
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
    // The buttons have a row of their own: beside the channel's controls they made the window
    // wider than a small screen.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_startStop);
    buttons->addWidget(m_settingsButton);
    buttons->addWidget(saveData);
    buttons->addWidget(saveImage);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    grid->addLayout(buttons, 2, 0, 1, 7);

    // No caption is ever cut: a button is never narrower than its text asks.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_startStop, m_settingsButton, m_closeButton, saveData,
                                         saveImage, m_comboA, m_comboB, m_colourA, m_colourB})
        w->setMinimumWidth(w->sizeHint().width());
    // "Старт" and "Стоп" share the button: it is as wide as the longer.
    m_startStop->setDefaultAction(stopRecordingAction);
    const int stopWidth = m_startStop->sizeHint().width();
    m_startStop->setDefaultAction(startRecordingAction);
    m_startStop->setMinimumWidth(std::max(stopWidth, m_startStop->minimumWidth()));

    auto* client = new QVBoxLayout(this);
    client->addLayout(top, 1);
    client->addWidget(channelGroup);
    // The window never shrinks below what its controls need.
    client->setSizeConstraint(QLayout::SetMinAndMaxSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QSize OscilloscopeWindow::openingSize() const {
    // The layout's hint covers every control at its own hint; the screen gets at least the
    // room it had in earlier versions.
    return layout()->totalSizeHint().expandedTo(QSize(528, 473));
}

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
    updateTrigger();
}

OscTrigger OscilloscopeWindow::trigger() const {
    OscTrigger t;
    // Only channel 0 holds samples; synchronising on another one finds no edge.
    if (m_panel->syncChannel() == 0) {
        t.slope = m_panel->syncMode() == OscilloscopePanelSyncMode::Rising
                      ? OscTrigger::Slope::Rising
                      : OscTrigger::Slope::Falling;
    }
    t.automatic = m_automatic;
    t.threshold = m_panel->sensitivity() * m_panel->yScale() / m_panel->xTimeScale();
    t.dt = m_runDeltaT;
    return t;
}

void OscilloscopeWindow::updateTrigger() {
    m_capture.setTrigger(trigger());
    updateWaitLabel();
}

void OscilloscopeWindow::updateWaitLabel() {
    // Only a trigger that is awaited is worth a word; free-running sweeps follow each other.
    const bool waiting =
        m_running && m_capture.waiting() && m_capture.trigger().slope != OscTrigger::Slope::None;
    m_waitLabel->setVisible(waiting);
}

void OscilloscopeWindow::applyTrackBar() {
    const int position = std::clamp(m_trackBar->value(), 0, 3);
    m_multiplier = multipliers[position];
    applyTimeBase();
}

void OscilloscopeWindow::start() {
    if (m_running)
        return;
    BusySet* busy = m_engine ? &m_engine->busy() : nullptr;
    m_selected.clear();
    for (QComboBox* box : {m_comboA, m_comboB}) {
        const int index = box->currentIndex();
        if (index > 0)
            m_selected << OscVariables::name(index);
    }
    // A refused Start leaves everything as it was, monitoring included.
    auto refuse = [](const QString& text) { messages().information(text); };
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

    if (busy) {
        busy->set(BusyMark::OscilloscopeActive);
        if (busy->has(BusyMark::Monitoring) && m_links.stopMonitoring) {
            m_links.stopMonitoring();
            m_stoppedMonitoring = true;
        }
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

    updateTrigger();

    m_lastValue = 0.0;
    m_request->setCapture(name, m_deltaT, true);
    activateDriveRequestAction->trigger();
    updateExportActions();
}

void OscilloscopeWindow::stop() {
    if (m_engine)
        m_engine->busy().clear(BusyMark::OscilloscopeActive);
    m_request->stop();
    m_request->setCapture(QString(), m_deltaT, false);
    m_running = false;
    m_startStop->setDefaultAction(startRecordingAction);
    m_comboA->setEnabled(true);
    m_comboB->setEnabled(true);
    updateWaitLabel();
    updateExportActions();
    // What Start stopped runs again, and only that.
    if (m_stoppedMonitoring) {
        m_stoppedMonitoring = false;
        if (m_links.startMonitoring && m_engine && m_engine->isOnline())
            m_links.startMonitoring();
    }
}

void OscilloscopeWindow::takeSample() {
    if (m_selected.isEmpty())
        return;
    // The last value is repeated when the row is gone or does not read. The sample is the
    // decoded value with every digit, not the rounded one the tree shows.
    double v = 0.0;
    if (m_editor && m_editor->displayNumber(TreeKind::Monitor, m_selected.first(), &v))
        m_lastValue = v;
    m_capture.append(m_lastValue, channelScale());
    m_panel->dataChanged();
    updateWaitLabel();
    updateExportActions();
}

void OscilloscopeWindow::updateExportActions() {
    const bool any = m_capture.length() > 0;
    saveDataAction->setEnabled(any);
    saveImageAction->setEnabled(any);
}

void OscilloscopeWindow::applyInspectorEdit(const QString& name, const QString& text) {
    // Choices and colours are read from the inspector by their position and value; only the
    // number rows are typed text.
    const OscSettingsTable& in = *m_inspector;
    const bool on = OscSettingsTable::boolFrom(in.choice(name));
    const double number = NumberText::toNumberOrZero(text);
    const int integer = NumberText::saturatedInt(number);
    const QColor colour = in.colour(name);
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
        m_panel->setSyncMode(in.choice(name) == OscSettingsTable::RisingEdge
                                 ? OscilloscopePanelSyncMode::Rising
                                 : OscilloscopePanelSyncMode::Falling);
    else if (name == QLatin1String("DeltaT") && OscDeltaT::inRange(number / 1000.0))
        m_deltaT = number / 1000.0; // in effect from the next Start
    else if (name == QLatin1String("SweepMode"))
        m_automatic = in.choice(name) == OscSettingsTable::Automatic;
    updateTrigger();
}

void OscilloscopeWindow::fillInspector() {
    auto& in = *m_inspector;
    in.setColour(QStringLiteral("ColorOfGrid"), m_panel->colorOfGrid());
    in.setColour(QStringLiteral("BevelColor"), m_panel->bevelColor());
    in.setColour(QStringLiteral("Color"), m_panel->color());
    in.setText(QStringLiteral("BorderDepth"), QString::number(m_panel->borderDepth()));
    in.setText(QStringLiteral("GridHParts"), QString::number(m_panel->gridHParts()));
    in.setText(QStringLiteral("GridVParts"), QString::number(m_panel->gridVParts()));
    in.setText(QStringLiteral("FocusRectPercent"), QString::number(m_panel->focusRectPercent()));
    in.setText(QStringLiteral("SyncronizingChannel"), QString::number(m_panel->syncChannel()));
    in.setText(QStringLiteral("Sensitivity"), NumberText::fromNumber(m_panel->sensitivity()));
    in.setText(QStringLiteral("LightCoeff"), NumberText::fromNumber(m_panel->lightCoeff()));
    in.setChoice(QStringLiteral("ShowGrid"), OscSettingsTable::boolChoice(m_panel->showGrid()));
    in.setChoice(QStringLiteral("ShowFocusRect"),
                 OscSettingsTable::boolChoice(m_panel->showFocusRect()));
    in.setChoice(QStringLiteral("ShowMainTicks"),
                 OscSettingsTable::boolChoice(m_panel->showMainTicks()));
    in.setChoice(QStringLiteral("AutoReducing"),
                 OscSettingsTable::boolChoice(m_panel->autoReducing()));
    in.setChoice(QStringLiteral("SyncronizingMode"),
                 m_panel->syncMode() == OscilloscopePanelSyncMode::Rising
                     ? OscSettingsTable::RisingEdge
                     : OscSettingsTable::FallingEdge);
    in.setText(QStringLiteral("DeltaT"), NumberText::fromNumber(m_deltaT * 1000.0));
    in.setChoice(QStringLiteral("SweepMode"),
                 m_automatic ? OscSettingsTable::Automatic : OscSettingsTable::Waiting);
}

void OscilloscopeWindow::showEvent(QShowEvent* event) {
    if (!m_shown) {
        m_shown = true;
        restoreSettings(*SettingsStore::open());
        m_inspector->setFixedWidth(0);
        placeOnScreen();
        fillInspector();
        m_panel->setChannelColor(0, colourOf(m_colourA));
        m_panel->setChannelColor(1, colourOf(m_colourB));
    }
    QWidget::showEvent(event);
}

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

void OscilloscopeWindow::placeOnScreen() {
    // The stored place only when a screen shows it whole, at a size the controls fit in.
    const QRect stored = m_storedGeometry;
    if (stored.isValid() && stored.width() >= minimumWidth() &&
        stored.height() >= minimumHeight()) {
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().contains(stored)) {
                setGeometry(stored);
                return;
            }
        }
    }
    QSize size = openingSize();
    if (QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size.expandedTo(minimumSize()));
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

int OscilloscopeWindow::variableIndex() const {
    return m_comboA->currentIndex() > 0 ? m_comboA->currentIndex() : m_comboB->currentIndex();
}

bool OscilloscopeWindow::saveData(const QString& path, QString* error) const {
    OscCsvCapture c;
    const int index = variableIndex();
    c.variable = OscVariables::text(index);
    c.unit = OscVariables::unit(index).mid(1).chopped(1);
    c.scale = channelScale();
    c.deltaT = m_runDeltaT;
    c.date = QDateTime::currentDateTime();
    // At the decimals the monitor tree shows the variable with.
    const QString name = m_selected.isEmpty() ? OscVariables::name(index) : m_selected.first();
    if (const ParameterRow* row = m_editor ? m_editor->findRow(TreeKind::Monitor, name) : nullptr)
        c.decimals = RowContent::shownDecimals(row);
    // The last whole sweep; before one has ended, what the screen shows.
    const bool whole = !m_capture.sweepValues().empty();
    c.values = whole ? m_capture.sweepValues() : m_capture.values();
    c.volts = whole ? m_capture.sweepVolts() : m_capture.data()[0];
    return OscCsv::write(path, c, error);
}

QImage OscilloscopeWindow::annotatedPicture() {
    const QImage screen = m_panel->renderPicture();
    const int index = variableIndex();
    const double voltsPerDivision = 2.0 * m_panel->yScale() / m_panel->gridVParts();
    const QString unit = OscVariables::unit(index).mid(1).chopped(1);
    const QString timeText = secondsText(m_panel->xTimeScale() / m_panel->gridHParts());
    const QString scaleText = NumberText::fromNumber(voltsPerDivision) + QStringLiteral(" В (") +
                              NumberText::fromNumber(voltsPerDivision * channelScale()) +
                              QLatin1Char(' ') + unit + QStringLiteral(")");
    const QString variableText = OscVariables::text(index) + QStringLiteral(", ") + unit;
    const QString dateText = SchemaDocument::dateTimeText(QDateTime::currentDateTime());
    const QString caption = QStringLiteral("Время: %1/дел   Масштаб: %2/дел\n%3   %4")
                                .arg(timeText, scaleText, variableText, dateText);

    const QFontMetrics metrics(font());
    const int margin = 4;
    const QRect textRoom(margin, 0, std::max(screen.width() - 2 * margin, 1), 0);
    const QRect needed = metrics.boundingRect(textRoom, Qt::TextWordWrap, caption);
    QImage picture(screen.width(), screen.height() + needed.height() + 2 * margin,
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, screen);
        painter.setFont(font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(margin, screen.height() + margin, textRoom.width(), needed.height()),
                         Qt::TextWordWrap, caption);
    }
    // The same facts as text chunks of the file, for whoever reads them without looking (the
    // format takes keywords in Latin letters only).
    picture.setText(QStringLiteral("Description"), caption);
    picture.setText(QStringLiteral("TimePerDivision"), timeText);
    picture.setText(QStringLiteral("ScalePerDivision"), scaleText);
    picture.setText(QStringLiteral("Variable"), OscVariables::text(index));
    picture.setText(QStringLiteral("Unit"), unit);
    picture.setText(QStringLiteral("Creation Time"), dateText);
    return picture;
}

bool OscilloscopeWindow::saveImage(const QString& path, QString* error) {
    if (annotatedPicture().save(path, "PNG"))
        return true;
    if (error)
        *error = QStringLiteral("не удалось записать файл");
    return false;
}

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
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    QString error;
    const bool saved = image ? saveImage(path, &error) : saveData(path, &error);
    if (!saved)
        messages().error(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(path, error));
}
