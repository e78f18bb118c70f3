#pragma once

#include <QDialog>

class QLineEdit;
class RequestEngine;

// "Установить значение для адреса": writes one value to a raw drive address of the active,
// online schema window. Stays open for further writes until "Отмена".
class TDirectAddressForm : public QDialog {
    Q_OBJECT
public:
    explicit TDirectAddressForm(QWidget* parent = nullptr);

    // The window whose drive receives the writes (not owned; may change while open).
    void setEngine(RequestEngine* engine) { m_engine = engine; }

    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* valueEdit() const { return m_value; }

    // "Установить": returns whether a request went out.
    bool applyPressed();

private:
    QLineEdit* m_address;
    QLineEdit* m_value;
    RequestEngine* m_engine = nullptr;
};
