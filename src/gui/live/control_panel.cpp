#include "control_panel.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "gui/live/reference_track_bar.h"
#include "gui/live/two_position_switch.h"
#include "link/request_engine.h"
#include "live/cyclogram.h"
#include "params/display_units.h"
#include "params/reference_state.h"
#include "params/schema_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString referenceName = QStringLiteral("Step0Nr");

// The unit box lists every unit a reference can have; it only shows the current one, found by
// the reference's unit kind and the window's unit index (a speed or an angle) or its mode.
struct ReferenceUnit {
    const char* text;
    std::optional<UnitKind> kind;
    int index; // Units_Nr or Units_Ar; without a kind 0 torque, 1 percent
};

const ReferenceUnit referenceUnits[] = {
    {"об/мин", UnitKind::Speed, 0}, {"рад/с", UnitKind::Speed, 2}, {"Гц", UnitKind::Speed, 1},
    {"Н·м", std::nullopt, 0},       {"%", std::nullopt, 1},        {"рад", UnitKind::Angle, 0},
    {"гр", UnitKind::Angle, 1},
};

int referenceUnitPosition(const ReferenceState& r, const DisplayUnits& units) {
    int index = r.trEna == 1 ? 1 : 0;
    if (r.unitKind == UnitKind::Speed)
        index = units.speedIndex;
    else if (r.unitKind == UnitKind::Angle)
        index = units.angleIndex;
    int position = 0;
    for (const ReferenceUnit& u : referenceUnits) {
        if (u.kind == r.unitKind && u.index == index)
            return position;
        ++position;
    }
    return -1;
}

// Before the reference rules have run: the track bar's own range and ticks.
constexpr int DefaultTrackLimit = 1000;
constexpr int DefaultTrackTick = 200;

// A command-bit switch: the bit it writes and the drive-state flag it sets.
struct SwitchInfo {
    TwoPositionSwitch* ControlPanel::*widget;
    const char* caption;
    const char* bit;
    void (DriveState::*set)(bool);
};

} // namespace

ControlPanel::ControlPanel(RequestEngine* engine, SchemaEditor* editor, Cyclogram* cyclogram,
                           QWidget* parent)
    : QGroupBox(QStringLiteral(" Панель управления "), parent), m_engine(engine), m_editor(editor),
      m_cyclogram(cyclogram), m_beep([] { QApplication::beep(); }) {
    setObjectName(QStringLiteral("ControlPanel"));
    m_progressRefresh.setInterval(ProgressRefreshMs);
    connect(&m_progressRefresh, &QTimer::timeout, this, &ControlPanel::showCyclogramProgress);
    m_stepsSettle.setSingleShot(true);
    m_stepsSettle.setInterval(StepSettleMs);
    connect(&m_stepsSettle, &QTimer::timeout, this, &ControlPanel::sendSteps);
    build();
    connect(&m_engine->driveState(), &DriveState::changed, this, &ControlPanel::followDriveState);
    const auto showIfReference = [this](const QString& name) {
        if (name == referenceName)
            showReference();
    };
    connect(m_engine, &RequestEngine::valueStored, this, showIfReference);
    if (m_editor) {
        connect(m_editor, &SchemaEditor::referenceChanged, this,
                &ControlPanel::applyReferenceRules);
        connect(m_editor, &SchemaEditor::rowCommitted, this,
                [this, showIfReference](const QString& name) {
                    // Typed into the tree, the reference drives the motor as the panel's would.
                    if (name == referenceName && m_cyclogram)
                        m_cyclogram->referenceGiven(m_engine->document()->number(referenceName));
                    showIfReference(name);
                });
        applyReferenceRules();
    }
    if (m_cyclogram) {
        connect(m_cyclogram, &Cyclogram::runningChanged, this, &ControlPanel::showCyclogramState);
        connect(m_cyclogram, &Cyclogram::referenceStored, this, &ControlPanel::showCyclogramStep);
        showCyclogramState(m_cyclogram->isRunning());
    }
    followDriveState();
    setOnline(false);
}

ControlPanel::~ControlPanel() {
    m_stepsSettle.stop();
    m_progressRefresh.stop();
    m_track->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void ControlPanel::build() {
    static const SwitchInfo switches[] = {
        {&ControlPanel::m_blcOff, "BLC OFF", "BlcOff", &DriveState::setDriveUnblocked},
        {&ControlPanel::m_enable, "ENABLE", "Enable", &DriveState::setReferenceEnabled},
        {&ControlPanel::m_direct, "DIRECT", "Direct", &DriveState::setDirect},
    };
    auto* commands = new QVBoxLayout;
    for (const SwitchInfo& s : switches) {
        auto* sw = new TwoPositionSwitch(QString::fromUtf8(s.caption), this);
        this->*(s.widget) = sw;
        const QString bit = QString::fromLatin1(s.bit);
        const auto set = s.set;
        connect(sw, &TwoPositionSwitch::switchedOn, this, [this, bit, set] {
            m_engine->writeBit(bit, 1);
            (m_engine->driveState().*set)(true);
        });
        connect(sw, &TwoPositionSwitch::switchedOff, this, [this, bit, set] {
            m_engine->writeBit(bit, 0);
            (m_engine->driveState().*set)(false);
        });
        commands->addWidget(sw);
    }
    auto* resetRow = new QHBoxLayout;
    m_reset = new QPushButton(QStringLiteral("R"), this);
    m_reset->setFixedWidth(32);
    connect(m_reset, &QPushButton::clicked, this, &ControlPanel::resetTrip);
    resetRow->addWidget(m_reset);
    resetRow->addWidget(new QLabel(QStringLiteral("ER RST"), this));
    resetRow->addStretch(1);
    commands->addLayout(resetRow);
    commands->addStretch(1);

    auto* reference = new QVBoxLayout;
    reference->addWidget(new QLabel(QStringLiteral("ЗАДАНИЕ"), this));
    m_edit = new QLineEdit(formatReference(0.0), this);
    m_edit->setAlignment(Qt::AlignRight);
    // Typing moves the bar along; the value is taken at Enter or when the edit is left.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const double v = NumberText::toNumber(text, &ok);
        if (ok)
            placeTrackBar(v);
    });
    connect(m_edit, &QLineEdit::editingFinished, this, &ControlPanel::takeEditInput);
    reference->addWidget(m_edit);
    m_unit = new QComboBox(this);
    for (const ReferenceUnit& u : referenceUnits)
        m_unit->addItem(QString::fromUtf8(u.text));
    // Read-only: a choice there changes nothing, the box goes back to the reference unit.
    connect(m_unit, &QComboBox::activated, this, [this] {
        m_unit->setCurrentIndex(
            m_editor ? referenceUnitPosition(m_editor->referenceState(), m_editor->displayUnits())
                     : -1);
    });
    reference->addWidget(m_unit);
    m_startStop = new QPushButton(QStringLiteral("Старт"), this);
    connect(m_startStop, &QPushButton::clicked, this, [this] {
        if (!m_cyclogram)
            return;
        if (m_cyclogram->isRunning())
            m_cyclogram->stop();
        else
            m_cyclogram->start();
    });
    reference->addWidget(m_startStop);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("CyclogramProgress"));
    // The progress wraps within the column instead of widening the panel while a profile
    // plays, and its two lines stay reserved so that nothing below it moves.
    m_progress->setWordWrap(true);
    m_progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_progress->setMinimumHeight(2 * m_progress->fontMetrics().lineSpacing());
    reference->addWidget(m_progress);
    m_choice = new QComboBox(this);
    m_choice->addItem(QStringLiteral("Циклограмма"));
    reference->addWidget(m_choice);
    reference->addStretch(1);

    m_track = new ReferenceTrackBar(this);
    m_track->setRange(-DefaultTrackLimit, DefaultTrackLimit);
    m_track->setTickInterval(DefaultTrackTick);
    m_track->setPageStep(DefaultTrackTick);
    m_track->installEventFilter(this);
    connect(m_track, &QSlider::valueChanged, this, &ControlPanel::trackBarMoved);
    connect(m_track, &QSlider::sliderPressed, this, &ControlPanel::trackBarPressed);
    connect(m_track, &QSlider::sliderReleased, this, &ControlPanel::trackBarReleased);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(m_track);
    layout->addLayout(reference);
}

QString ControlPanel::formatReference(double value) {
    // At most two decimals, no trailing zeros, no group separators.
    double rounded = NumberText::roundHalfEven(value, 2);
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    return NumberText::fromNumber(rounded);
}

void ControlPanel::setOnline(bool online) {
    if (!online) {
        // Input not yet given is dropped: nothing can be sent without the link.
        m_stepsSettle.stop();
        m_edit->setModified(false);
    }
    setEnabled(online);
    if (!online)
        showReference();
}

void ControlPanel::followDriveState() {
    const DriveState& s = m_engine->driveState();
    m_blcOff->setOn(s.driveUnblocked());
    m_enable->setOn(s.referenceEnabled());
    m_direct->setOn(s.direct());
    showReference();
}

void ControlPanel::applyReferenceRules() {
    const ReferenceState& r = m_editor->referenceState();
    if (r.maximum > 0) {
        m_maximum = r.maximum;
        m_minimum = r.minimum;
        m_placing = true;
        m_track->setRange(r.sliderMinimum, r.sliderMaximum);
        m_track->setTickInterval(std::max(1, r.sliderTick));
        m_track->setPageStep(std::max(1, r.sliderTick));
        m_placing = false;
    }
    m_unit->setCurrentIndex(referenceUnitPosition(r, m_editor->displayUnits()));
    // The stored reference stays as the drive has it, even beyond new limits (the bar then
    // stands at its end); the user's next input is held to them.
    showReference();
}

double ControlPanel::referenceFactor() const {
    const double factor = m_editor ? m_editor->referenceState().factor : 1.0;
    return factor != 0.0 && std::isfinite(factor) ? factor : 1.0;
}

double ControlPanel::directSign() const {
    return m_engine->driveState().direct() ? -1.0 : 1.0;
}

double ControlPanel::storedReference() const {
    bool ok = false;
    const double stored = m_engine->document()->number(referenceName, &ok);
    return ok && std::isfinite(stored) ? stored * referenceFactor() * directSign() : 0.0;
}

void ControlPanel::showReference() {
    // Input under way wins; it is shown again from the document once it has been given.
    if (m_edit->isModified() || m_track->isSliderDown() || m_stepsSettle.isActive())
        return;
    showValue(storedReference());
}

void ControlPanel::showValue(double value) {
    m_value = value;
    const QString text = formatReference(value);
    // The same text is not set again: that would drop a selection the user is about to type
    // over.
    if (m_edit->text() != text)
        m_edit->setText(text);
    placeTrackBar(value);
}

void ControlPanel::takeEditInput() {
    // Leaving the edit without having typed gives nothing.
    if (!m_edit->isModified())
        return;
    m_edit->setModified(false);
    bool ok = false;
    double v = NumberText::toNumber(m_edit->text(), &ok);
    if (!ok || !std::isfinite(v)) {
        m_beep();
        showReference();
        return;
    }
    if (v > m_maximum || v < m_minimum) {
        // Out of bounds: the nearer limit is taken, without a message.
        m_beep();
        v = v > m_maximum ? m_maximum : m_minimum;
    }
    giveReference(v);
}

void ControlPanel::giveReference(double value) {
    showValue(std::clamp(value, m_minimum, m_maximum));
    SchemaDocument* doc = m_engine->document();
    const double stored = m_value * directSign() / referenceFactor();
    doc->setNumber(referenceName, stored);
    if (m_cyclogram)
        m_cyclogram->referenceGiven(stored);
    if (m_editor)
        m_editor->syncRowFromXml(TreeKind::Main, referenceName);
    // Held while a bulk transfer runs, so that its one request in flight stays alone.
    m_engine->writeParameterWhenFree(referenceName);
}

void ControlPanel::placeTrackBar(double value) {
    m_placing = true;
    m_track->setValue(NumberText::saturatedInt(value));
    m_placing = false;
    m_gestureStart = m_track->value();
    m_track->update();
}

void ControlPanel::trackBarMoved(int position) {
    if (m_placing)
        return;
    m_value = position;
    m_edit->setText(formatReference(position));
    // A drag is sent when released; key and wheel steps once they have settled, so that a
    // held key sends one reference rather than one per repeat.
    if (!m_track->isSliderDown())
        m_stepsSettle.start();
}

void ControlPanel::trackBarPressed() {
    if (m_stepsSettle.isActive())
        sendSteps();
}

void ControlPanel::trackBarReleased() {
    if (m_track->value() != m_gestureStart)
        giveReference(m_track->value());
    else
        showReference();
}

void ControlPanel::sendSteps() {
    m_stepsSettle.stop();
    if (m_track->value() != m_gestureStart)
        giveReference(m_track->value());
    else
        showReference();
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_track && event->type() == QEvent::FocusOut && m_stepsSettle.isActive())
        sendSteps();
    return QGroupBox::eventFilter(watched, event);
}

void ControlPanel::showCyclogramState(bool running) {
    m_startStop->setText(running ? QStringLiteral("Стоп") : QStringLiteral("Старт"));
    // The profile gives the reference while it plays: the edit and the bar only show it.
    if (running) {
        m_stepsSettle.stop();
        m_edit->setModified(false);
        m_progressRefresh.start();
    } else {
        m_progressRefresh.stop();
    }
    m_edit->setReadOnly(running);
    m_track->setEnabled(!running);
    showCyclogramProgress();
    showReference();
}

void ControlPanel::showCyclogramStep() {
    if (m_cyclogram->isRunning()) {
        m_stepsSettle.stop();
        m_edit->setModified(false);
    }
    showReference();
    showCyclogramProgress();
}

void ControlPanel::showCyclogramProgress() {
    const int row = m_cyclogram ? m_cyclogram->playingRow() : 0;
    if (row == 0) {
        m_progress->clear();
        return;
    }
    const double seconds = m_cyclogram->rowTimeLeftMs() / 1000.0;
    m_progress->setText(QStringLiteral("Шаг %1 из %2, осталось %3 с")
                            .arg(row)
                            .arg(m_cyclogram->table().rowCount())
                            .arg(QLocale().toString(seconds, 'f', 1)));
}

void ControlPanel::resetTrip() {
    if (m_engine->driveState().referenceEnabled()) {
        // Cleared of its trip, the drive would start again at once: ENABLE goes off first,
        // on the wire ahead of the reset, and running again is the user's own ENABLE. Without
        // that write going out no reset is sent either.
        if (!m_engine->writeBit(QStringLiteral("Enable"), 0))
            return;
        m_engine->driveState().setReferenceEnabled(false);
    }
    m_engine->writeBit(QStringLiteral("Reset"), 1);
}
