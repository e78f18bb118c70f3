#pragma once

#include <QObject>

// What is known of the drive's command bits: the status line reports the first two, the
// control panel's switches set all three. The write rules and the panel follow it; there is
// one per link.
class DriveState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool driveUnblocked() const { return m_driveUnblocked; }
    void setDriveUnblocked(bool on) { update(&m_driveUnblocked, on); }
    bool referenceEnabled() const { return m_referenceEnabled; }
    void setReferenceEnabled(bool on) { update(&m_referenceEnabled, on); }
    bool direct() const { return m_direct; }
    void setDirect(bool on) { update(&m_direct, on); }

signals:
    void changed();

private:
    void update(bool* flag, bool on) {
        if (*flag == on)
            return;
        *flag = on;
        emit changed();
    }

    bool m_driveUnblocked = false;
    bool m_referenceEnabled = false;
    bool m_direct = false;
};
