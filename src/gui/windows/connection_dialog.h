#pragma once

#include "link/connection_settings.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

// "Настройки соединения" for one schema window: it opens on that window's settings and says
// how it was closed; its owner stores fields() into the window on "Ok" and
// "Соединиться с ПЧ", and nothing on "Отмена". The line is a serial port or TCP; each shows
// only its own fields, the time-out, slave address and refresh period belong to both.
class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    enum Outcome { Cancelled, Stored, StoredAndConnect };

    // describePort(n) gives the device that "Port n" stands for, shown beside the port list.
    explicit ConnectionDialog(const ConnectionSettings& settings, QWidget* parent = nullptr,
                              std::function<QString(int)> describePort = {});

    // Fills the fields from the settings.
    void load(const ConnectionSettings& settings);
    // The fields as settings, clamped into range.
    ConnectionSettings fields() const;
    Outcome outcome() const { return m_outcome; }

    // Field access for tests.
    QComboBox* lineBox() const { return m_line; }
    QLineEdit* hostEdit() const { return m_host; }
    QSpinBox* tcpPortBox() const { return m_tcpPort; }
    QComboBox* tcpFramingBox() const { return m_tcpFraming; }
    QComboBox* portBox() const { return m_port; }
    QComboBox* baudBox() const { return m_baud; }
    QComboBox* modeBox() const { return m_mode; }
    QComboBox* dataBitsBox() const { return m_dataBits; }
    QComboBox* stopBitsBox() const { return m_stopBits; }
    QComboBox* parityBox() const { return m_parity; }
    QSpinBox* timeoutBox() const { return m_timeout; }
    QSpinBox* slaveBox() const { return m_slave; }
    QSpinBox* refreshBox() const { return m_refresh; }

    // The buttons' actions, also callable from tests. Both refuse to close on a TCP line
    // without a usable host, saying so.
    void connectPressed();
    void okPressed();

private:
    void updatePortDevice();
    void showLineFields();
    bool hostIsUsable();

    QFormLayout* m_form;
    QComboBox* m_line;
    QLineEdit* m_host;
    QSpinBox* m_tcpPort;
    QComboBox* m_tcpFraming;
    QComboBox* m_port;
    QComboBox* m_baud;
    QComboBox* m_mode;
    QComboBox* m_dataBits;
    QComboBox* m_stopBits;
    QComboBox* m_parity;
    QSpinBox* m_timeout;
    QSpinBox* m_slave;
    QSpinBox* m_refresh;
    QSpinBox* m_delay;
    class QLabel* m_device;
    std::function<QString(int)> m_describePort;
    Outcome m_outcome = Cancelled;
};
