#pragma once

#include "link/connection_settings.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QSpinBox;

// "Настройки соединения" for one schema window: it opens on that window's settings and says
// how it was closed; its owner stores fields() into the window on "Ok" and
// "Соединиться с ПЧ", and nothing on "Отмена".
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
    QComboBox* portBox() const { return m_port; }
    QComboBox* baudBox() const { return m_baud; }
    QComboBox* modeBox() const { return m_mode; }
    QComboBox* dataBitsBox() const { return m_dataBits; }
    QComboBox* stopBitsBox() const { return m_stopBits; }
    QComboBox* parityBox() const { return m_parity; }
    QSpinBox* timeoutBox() const { return m_timeout; }
    QSpinBox* slaveBox() const { return m_slave; }
    QSpinBox* refreshBox() const { return m_refresh; }

    // The buttons' actions, also callable from tests.
    void connectPressed();
    void okPressed();

private:
    void updatePortDevice();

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
