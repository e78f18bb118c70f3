#pragma once

#include "scope/osc_capture.h"
#include "scope/osc_trigger.h"

#include "link/request_engine.h"
#include "params/schema_editor.h"
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class OscDriveRequest;
class OscScaleField;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class QSlider;
class QToolButton;
class RegisterMap;
class RequestEngine;
class SchemaDocument;
class SchemaEditor;
class OscilloscopePanel;
class OscSettingsTable;
class OscKnob;

// What the oscilloscope borrows from the schema window it was opened for.
struct OscilloscopeLinks {
    RequestEngine* engine = nullptr; // its link: request 51, busy set, slave address
    const RegisterMap* map = nullptr;
    SchemaDocument* document = nullptr;
    SchemaEditor* editor = nullptr; // the monitor tree
    // Stops the schema window's monitoring (called only while it runs).
    std::function<void()> stopMonitoring;
    // Starts it again (called only when this window stopped it).
    std::function<void()> startMonitoring;
    // The window is closing: the owner's oscilloscope-open mark is cleared.
    std::function<void()> closed;
    // A path to save to (empty when the user cancelled); Qt's dialog when not given.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter,
                          const QString& suffix)>
        chooseSaveFile;
};

// "Осциллограф": records one drive variable over time and shows it sweep after sweep, with a
// knob for the time base, a multiplier track bar, a knob for the vertical scale and a settings
// inspector. The drive side polls the variable as request 51 into the document and the monitor
// tree; each value that arrives is one sample of the capture, DeltaT after the one before.
class OscilloscopeWindow : public QWidget {
    Q_OBJECT
public:
    OscilloscopeWindow(QWidget* owner, const OscilloscopeLinks& links);
    ~OscilloscopeWindow() override;

    // The group earlier versions stored the window's settings under, kept for their users.
    static QString settingsGroup() { return QStringLiteral("TOscillographForm"); }

    QAction* startRecordingAction;
    QAction* stopRecordingAction;
    QAction* activateDriveRequestAction; // request activation; no control of its own
    QAction* saveDataAction;
    QAction* saveImageAction;

    bool isRunning() const { return m_running; }
    double deltaT() const { return m_deltaT; }
    int multiplier() const { return m_multiplier; }
    double channelScale() const;
    const QStringList& selectedNames() const { return m_selected; }
    const OscCapture& capture() const { return m_capture; }
    OscilloscopePanel* panel() const { return m_panel; }
    OscSettingsTable* inspector() const { return m_inspector; }
    OscKnob* timeKnob() const { return m_knob1; }
    OscKnob* scaleKnob() const { return m_knob2; }
    // The button that carries Start or Stop.
    QToolButton* startStopButton() const { return m_startStop; }

    void start();
    void stop();
    // One sample into the capture buffer: the variable's value as it stands in the document,
    // with every digit, in the unit the monitor tree shows. Taken when a value arrives.
    void takeSample();
    // The trigger the capture runs with, from the panel's synchronisation settings.
    OscTrigger trigger() const;
    bool automaticSweep() const { return m_automatic; }

    // A size at which every caption is whole, computed from the controls' size hints.
    QSize openingSize() const;

    // CSV of the last whole sweep (of what is on screen before one has ended); false with
    // *error when the file cannot be written.
    bool saveData(const QString& path, QString* error = nullptr) const;
    // The screen with a strip below naming the time and the scale per division, the variable
    // with its unit and the date.
    QImage annotatedPicture();
    bool saveImage(const QString& path, QString* error = nullptr);

    void restoreSettings(const QSettings& settings);
    void saveSettings(QSettings& settings) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void applyTimeBase();
    void applyTrackBar();
    void applyInspectorEdit(const QString& name, const QString& text);
    void fillInspector();
    void variableChanged(QComboBox* box, QLabel* unitLabel);
    void updateExportActions();
    void updateTrigger();
    void updateWaitLabel();
    void chooseAndSave(bool image);
    void placeOnScreen();
    int variableIndex() const;

    OscilloscopeLinks m_links;
    // The schema window may go first when the whole program closes.
    QPointer<RequestEngine> m_engine;
    QPointer<SchemaEditor> m_editor;
    std::unique_ptr<OscDriveRequest> m_request;
    OscCapture m_capture;
    QStringList m_selected;
    double m_deltaT = 0.1;
    double m_runDeltaT = 0.1; // the interval of the samples in the buffer
    int m_multiplier = 1;
    double m_lastValue = 0.0;
    bool m_running = false;
    bool m_shown = false;
    bool m_automatic = true;          // free-running sweep when no trigger comes
    bool m_stoppedMonitoring = false; // Start stopped the schema window's monitoring
    QRect m_storedGeometry;           // from the settings store; used when it fits a screen

    OscilloscopePanel* m_panel = nullptr;
    OscSettingsTable* m_inspector = nullptr;
    OscKnob* m_knob1 = nullptr;
    OscKnob* m_knob2 = nullptr;
    QSlider* m_trackBar = nullptr;
    QComboBox* m_comboA = nullptr;
    QComboBox* m_comboB = nullptr;
    OscScaleField* m_scaleA = nullptr;
    OscScaleField* m_scaleB = nullptr;
    QLabel* m_unitA = nullptr;
    QLabel* m_unitB = nullptr;
    QComboBox* m_colourA = nullptr;
    QComboBox* m_colourB = nullptr;
    QToolButton* m_startStop = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_waitLabel = nullptr;
};
