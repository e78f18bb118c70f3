#pragma once

#include <QGroupBox>
#include <QTimer>
#include <functional>

class Cyclogram;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReferenceTrackBar;
class RequestEngine;
class SchemaEditor;
class TwoPositionSwitch;

// " Панель управления " of the "Режимы" page: the drive's command bits as switches, the fault
// reset, the speed reference typed or dragged, and the cyclogram's start and stop. Enabled
// only while online. The switches show the command bits as the engine's drive state knows
// them (the status line sets the first two).
//
// The document's "Step0Nr" (rad/s) is the reference; the edit and the track bar show it in
// the reference unit, negated while "DIRECT" is on. Only the user's input sends it: Enter or
// leaving an edited field, a drag released, steps on the bar once they settle. Everything else
// (rules, units, "DIRECT", values from the drive or the tree, the cyclogram) only shows it.
class ControlPanel : public QGroupBox {
    Q_OBJECT
public:
    // The editor supplies the reference unit, factor and limits and the "Step0Nr" row; the
    // cyclogram (may be null) is started and stopped by the panel's button.
    ControlPanel(RequestEngine* engine, SchemaEditor* editor, Cyclogram* cyclogram,
                 QWidget* parent = nullptr);
    // The children outlive this part of the panel: the reference edit loses its focus while
    // it is destroyed, and that must not reach a panel that is already gone.
    ~ControlPanel() override;

    void setOnline(bool online);

    // How an input out of bounds is signalled; by default the system beep.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    // The reference as the edit shows it, in the reference unit.
    double referenceValue() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // Key and wheel steps on the track bar are sent once none has come for this long.
    static constexpr int StepSettleMs = 300;

    TwoPositionSwitch* blcOffSwitch() const { return m_blcOff; }
    TwoPositionSwitch* enableSwitch() const { return m_enable; }
    TwoPositionSwitch* directSwitch() const { return m_direct; }
    QPushButton* resetButton() const { return m_reset; }
    QLineEdit* referenceEdit() const { return m_edit; }
    ReferenceTrackBar* trackBar() const { return m_track; }
    QComboBox* unitBox() const { return m_unit; }
    QPushButton* cyclogramButton() const { return m_startStop; }
    QComboBox* cyclogramChoice() const { return m_choice; }
    // Where a playing cyclogram is: its row and the time the row has left; empty when stopped.
    QLabel* cyclogramProgress() const { return m_progress; }
    // The progress is redrawn this often while a cyclogram plays.
    static constexpr int ProgressRefreshMs = 200;

    // The display format of the reference edit ("####0.##").
    static QString formatReference(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void followDriveState();
    // The reference rules changed unit, factor or limits.
    void applyReferenceRules();
    // The stored reference in the reference unit, with the sign of "DIRECT".
    double storedReference() const;
    double referenceFactor() const;
    double directSign() const;
    // Edit and track bar show the stored reference, unless the user is in the middle of giving
    // one there. Never sends.
    void showReference();
    void showValue(double value);
    // The edit's input is taken (Enter or leaving it after an edit): checked against the limits.
    void takeEditInput();
    // The user gave a reference, in the reference unit: stored and sent.
    void giveReference(double value);
    // The track bar shows a value without reporting it as the user's.
    void placeTrackBar(double value);
    void trackBarMoved(int position);
    void trackBarPressed();
    void trackBarReleased();
    // The bar's steps have settled (or the bar lost the focus): the position is sent, unless
    // the steps came back to where they began.
    void sendSteps();
    void showCyclogramState(bool running);
    // A cyclogram step was stored: shown at once, whatever input was under way (none can be
    // given while a profile plays).
    void showCyclogramStep();
    void showCyclogramProgress();
    // "R": the trip is reset with ENABLE off, so that the drive does not start again by itself.
    void resetTrip();

    RequestEngine* m_engine;
    SchemaEditor* m_editor;
    Cyclogram* m_cyclogram;
    std::function<void()> m_beep;

    TwoPositionSwitch* m_blcOff = nullptr;
    TwoPositionSwitch* m_enable = nullptr;
    TwoPositionSwitch* m_direct = nullptr;
    QPushButton* m_reset = nullptr;
    QLineEdit* m_edit = nullptr;
    ReferenceTrackBar* m_track = nullptr;
    QComboBox* m_unit = nullptr;
    QPushButton* m_startStop = nullptr;
    QComboBox* m_choice = nullptr;
    QLabel* m_progress = nullptr;
    QTimer m_progressRefresh;

    double m_value = 0.0;
    double m_minimum = -1000.0;
    double m_maximum = 1000.0;
    // Where the bar stood when a drag or a run of steps began: coming back there sends nothing.
    int m_gestureStart = 0;
    QTimer m_stepsSettle;
    bool m_placing = false; // the track bar is being moved by the panel itself
};
