#pragma once

#include "core/access_level.h"
#include "link/connection_settings.h"
#include "link/request_engine.h"
#include "params/drive_seam.h"

#include <QObject>
#include <QString>
#include <QTimer>

class ModbusMaster;
class TrafficLog;
class QSettings;
class RegisterMap;
class SchemaDocument;

// The drive link of one schema window: its Modbus master (Mbaxp1), request engine, connect
// and disconnect with the identification check, the link state for status panel 0 and the
// TX/RX lamps. It is also the parameter editor's way to the drive.
class DriveLink : public QObject, public DriveSeam {
    Q_OBJECT
public:
    enum Lamp { GreenOff, GreenOn, YellowOff, YellowOn, RedOff, RedOn };
    enum class State { Offline, Connecting, Online };

    DriveLink(const RegisterMap* map, SchemaDocument* document, SchemaType schemaType,
              QObject* parent = nullptr);
    ~DriveLink() override;

    ModbusMaster* master() const { return m_master; }
    // The last frames of this window's line, for "Журнал обмена".
    TrafficLog* traffic() const { return m_traffic; }
    RequestEngine* engine() const { return m_engine; }

    void setParameters(ParameterStore* parameters);
    // The program's grant, read by the engine (not owned); accessChanged says it changed.
    void shareAccess(const AccessGrant* grant);
    void accessChanged();
    // A level of the link's own, for a link that works without the program's grant.
    void setAccessLevel(AccessLevel level);

    // This window's connection settings: what its dialog shows and stores, what Connect gives
    // the master. Stored settings are clamped; the refresh period reaches the engine at once,
    // the rest only the next Connect.
    const ConnectionSettings& settings() const { return m_settings; }
    void setSettings(const ConnectionSettings& settings);

    // The window's stored master settings ("Mbaxp1.*") and slave address ("Connect_SlaveID"),
    // in the store's current group. Restoring sets the master and the slave address; saving
    // takes the master's settings, so that settings never used to connect are not kept.
    void restoreSettings(const QSettings& store);
    void saveSettings(QSettings& store) const;
    // When the window is shown: the settings follow the window's master, and the refresh period
    // is 500 ms.
    void loadSettingsFromMaster();

    // What the user is told when the master's port did not open: the port already open, a line
    // the windows on it use with other settings ("Порт … уже используется … (19200, 8N1, RTU)."),
    // or any other failure.
    static QString openFailureText(const ModbusMaster& master);

    // "Соединиться с ПЧ" and "Разъединиться с ПЧ".
    void connectDrive();
    void disconnectDrive();
    // Connect for a drive whose identification was read a moment ago on the line this link
    // joins, at the same address (a command that chose the schema by it): the drive is
    // admitted or refused from that text, as from its answer, without being asked again.
    void connectIdentified(const QString& identification);

    // DriveSeam
    bool isOnline() const override { return m_engine->isOnline(); }
    bool isWritingImmediate() const override;
    void writeParameterNow(const QString& name) override;

    // Status panel 0.
    // The engine holds whether the drive is identified; the link only that it is asking.
    State state() const;
    QString stateText() const;
    Qt::GlobalColor stateColor() const;
    bool stateBold() const;
    Lamp txLamp() const { return m_txLamp; }
    Lamp rxLamp() const { return m_rxLamp; }
    // Both lamps off at once (monitoring stopped, link dropped).
    void lampsOff();

signals:
    void stateChanged();
    void lampsChanged();
    void accessLevelChanged();
    // The drive was identified: the live operations start (status line, background status).
    void identified();
    // Disconnect begins: the live operations stop (monitoring, cyclogram, monitors).
    void aboutToDisconnect();
    void closeProgressRequested();

private:
    // Waits, briefly, for a write still on its way to the drive.
    void finishWrite();
    void setState(State state);
    void blinkTx();
    void blinkRx();
    void startIdentification();
    // The TCP line's connection is up.
    void lineConnected();
    QString tcpFailureText(const QString& reason) const;
    void identificationResult(int request);
    // Admits the drive that identified itself so, or refuses it (Offline, with the message).
    void admit(const QString& identification);
    // Opens the line and enters Connecting; false, reported, when it failed.
    bool beginConnect();
    // Asks the drive who it is once the line is up (a TCP connection is made in the background).
    void identifyWhenUp();

    const RegisterMap* m_map;
    SchemaDocument* m_doc;
    ModbusMaster* m_master;
    RequestEngine* m_engine;
    TrafficLog* m_traffic;
    ConnectionSettings m_settings;
    bool m_disconnecting = false;
    bool m_connecting = false; // the port is open and the identification not yet answered
    Lamp m_txLamp = GreenOff;
    Lamp m_rxLamp = GreenOff;
    QTimer m_txTimer;
    QTimer m_rxTimer;
};
