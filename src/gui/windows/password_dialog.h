#pragma once

#include "core/access_level.h"
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The access dialog "Авторизация": a level choice and a password. Confirming checks the
// password; a wrong one keeps the dialog open with its message.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);

    // Back to the opening state: "Наладчик" chosen, the password field empty and focused.
    void prepare();
    // The level that the last successful confirm granted (0..3).
    AccessLevel grantedLevel() const { return m_granted; }

    QComboBox* levelChoice() const { return m_level; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* confirmButton() const { return m_confirm; }

public slots:
    // "Получить доступ".
    void confirm();

private:
    void refuse(const QString& message);

    QComboBox* m_level;
    QLineEdit* m_password;
    QPushButton* m_confirm;
    int m_requested = 0;
    AccessLevel m_granted = AccessLevel::Basic;
};
