#pragma once

#include "link/request_engine.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;

// "Установить значение для адреса": writes one value to a raw drive address of the active,
// online schema window. Stays open for further writes until "Отмена".
class DirectAddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit DirectAddressDialog(QWidget* parent = nullptr);

    // What the title bar takes beside the title: the window's icon and its buttons.
    static constexpr int TitleButtonsRoom = 160;

    // The window whose drive receives the writes: the active one, followed while the dialog is
    // open. Not owned; a window that closes takes its engine with it and nothing is written.
    void setEngine(RequestEngine* engine) { m_engine = engine; }
    RequestEngine* engine() const { return m_engine; }

    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* valueEdit() const { return m_value; }

    // "Установить": returns whether a request went out.
    bool applyPressed();

private:
    QLineEdit* m_address;
    QLineEdit* m_value;
    QPointer<RequestEngine> m_engine;
};
