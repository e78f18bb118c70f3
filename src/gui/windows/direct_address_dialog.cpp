#include "direct_address_dialog.h"

#include "core/message_sink.h"
#include "link/request_engine.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <climits>

namespace {
constexpr int FirstRegister = 8192;
constexpr int LastRegister = 16383;
constexpr int FirstBit = 16384;
constexpr int LastBit = 24575;
} // namespace

DirectAddressDialog::DirectAddressDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Установить значение для адреса"));
    m_address = new QLineEdit(QStringLiteral("0"));
    m_address->setMaxLength(5);
    m_address->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this));
    m_value = new QLineEdit(QStringLiteral("0"));
    m_value->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Адрес:"), m_address);
    form->addRow(QStringLiteral("Значение:"), m_value);

    auto* buttons = new QDialogButtonBox;
    QPushButton* apply =
        buttons->addButton(QStringLiteral("Установить"), QDialogButtonBox::ApplyRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, [this] { applyPressed(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The title bar shows the whole title beside its buttons: the dialog's own content would
    // leave it narrower than that.
    QFont titleFont = font();
    titleFont.setBold(true);
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + TitleButtonsRoom);
}

bool DirectAddressDialog::applyPressed() {
    if (!m_engine || !m_engine->isOnline()) {
        messages().error(QStringLiteral("Нет связи с ПЧ: значение не установлено."));
        return false;
    }
    const int address = m_address->text().toInt();
    // Digits only, so the value is never negative; very long input saturates.
    bool ok = false;
    qlonglong value = m_value->text().toLongLong(&ok);
    if (!ok)
        value = m_value->text().isEmpty() ? 0 : LLONG_MAX;
    if (address >= FirstRegister && address <= LastRegister) {
        return m_engine->writeRegisterDirect(address, static_cast<int>(value & 0xFFFF));
    }
    if (address >= FirstBit && address <= LastBit) {
        if (value != 0 && value != 1) {
            messages().error(QStringLiteral("Неверное значение"));
            return false;
        }
        return m_engine->writeBitDirect(address, static_cast<int>(value));
    }
    messages().error(QStringLiteral("Неверный адрес"));
    return false;
}
