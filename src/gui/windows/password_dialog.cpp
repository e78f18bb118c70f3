#include "password_dialog.h"

#include "core/message_sink.h"
#include "core/password_store.h"
#include "gui/windows/access_levels.h"
#include "gui/windows/help_topic.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Авторизация"));
    HelpTopics::attach(this, HelpTopic::AccessLevels);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите уровень доступа:"), this));
    m_level = new QComboBox(this);
    m_level->addItems(AccessLevels::dialogChoices());
    layout->addWidget(m_level);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("Введите пароль:"), this));
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    layout->addSpacing(8);

    auto* buttons = new QDialogButtonBox(this);
    m_confirm = buttons->addButton(QStringLiteral("Получить доступ"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_confirm->setDefault(true);
    m_confirm->setAutoDefault(true);
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);
    // The password is checked before the dialog may close, so the buttons are wired by hand.
    connect(m_confirm, &QPushButton::clicked, this, &PasswordDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumWidth(300);
    prepare();
}

void PasswordDialog::prepare() {
    m_level->setCurrentIndex(static_cast<int>(AccessLevel::Setup));
    m_password->clear();
    m_password->setFocus();
    m_requested = 0;
    setResult(QDialog::Rejected);
}

void PasswordDialog::refuse(const QString& message) {
    messages().warning(message);
    m_password->clear();
    m_password->setFocus();
    m_requested = 0;
}

void PasswordDialog::confirm() {
    m_requested = m_level->currentIndex();
    const QString entered = m_password->text();
    // The dialog's choices stand in the order of the levels: basic, user, setup.
    AccessLevel granted = AccessLevel::Basic;
    switch (static_cast<AccessLevel>(m_requested)) {
    case AccessLevel::User:
        if (!PasswordStore::matches(PasswordStore::Which::User, entered))
            return refuse(QStringLiteral("Введен неверный пароль пользователя!"));
        granted = AccessLevel::User;
        break;
    case AccessLevel::Setup:
        if (PasswordStore::matches(PasswordStore::Which::Setup, entered))
            granted = AccessLevel::Setup;
        else if (PasswordStore::matches(PasswordStore::Which::Hidden, entered))
            granted = AccessLevel::Hidden;
        else
            return refuse(QStringLiteral("Введен неверный пароль наладчика!"));
        break;
    default:
        break;
    }
    m_granted = granted;
    m_requested = 0;
    accept();
}
