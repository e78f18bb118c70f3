#pragma once

#include <QGroupBox>
#include <functional>

class Cyclogram;
class QComboBox;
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

    TwoPositionSwitch* blcOffSwitch() const { return m_blcOff; }
    TwoPositionSwitch* enableSwitch() const { return m_enable; }
    TwoPositionSwitch* directSwitch() const { return m_direct; }
    QPushButton* resetButton() const { return m_reset; }
    QLineEdit* referenceEdit() const { return m_edit; }
    ReferenceTrackBar* trackBar() const { return m_track; }
    QComboBox* unitBox() const { return m_unit; }
    QPushButton* cyclogramButton() const { return m_startStop; }
    QComboBox* cyclogramChoice() const { return m_choice; }

    // The display format of the reference edit ("####0.##").
    static QString formatReference(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void followDriveState();
    // The reference rules changed unit, factor or limits.
    void applyReferenceRules();
    // The edit's input is taken (Enter or leaving it): checked against the limits.
    void takeEditInput();
    // The edit is given a new value; sent unless the track bar is being dragged.
    void setReference(double value, bool sendEvenIfSame);
    void sendReference();
    // The track bar moves to the negated value without reporting back.
    void placeTrackBar(double value);
    void trackBarMoved(int position);
    void trackBarReleased();
    void showCyclogramState(bool running);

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

    double m_value = 0.0;
    double m_minimum = -1000.0;
    double m_maximum = 1000.0;
    bool m_dragging = false;
    bool m_placing = false; // the track bar is being moved by the panel itself
    bool m_online = false;
};
