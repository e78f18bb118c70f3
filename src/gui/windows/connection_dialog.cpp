#include "connection_dialog.h"

#include "core/message_sink.h"
#include "gui/windows/help_topic.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* makeSpin(int value) {
    auto* box = new QSpinBox;
    // The field takes anything of up to five digits; out-of-range input is clamped when it is
    // stored, without a message.
    box->setRange(0, 99999);
    box->setValue(value);
    return box;
}

QWidget* withUnit(QWidget* field, const QString& unit) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(new QLabel(unit));
    return row;
}

} // namespace

ConnectionDialog::ConnectionDialog(const ConnectionSettings& settings, QWidget* parent,
                                   std::function<QString(int)> describePort)
    : QDialog(parent), m_describePort(std::move(describePort)) {
    setWindowTitle(QStringLiteral("Настройки соединения"));
    // F1 anywhere in the dialog opens the connection topic of the help.
    HelpTopics::attach(this, HelpTopic::ConnectionSettings);

    // The positions are ConnectionSettings::Line and ::TcpFraming.
    m_line = new QComboBox;
    m_line->addItems({QStringLiteral("Последовательный порт"), QStringLiteral("TCP")});
    m_host = new QLineEdit;
    m_host->setPlaceholderText(QStringLiteral("например, 192.168.0.10"));
    m_tcpPort = new QSpinBox;
    m_tcpPort->setRange(1, 65535);
    m_tcpPort->setValue(502);
    m_tcpFraming = new QComboBox;
    m_tcpFraming->addItems({QStringLiteral("Modbus TCP"), QStringLiteral("RTU поверх TCP")});

    m_port = new QComboBox;
    for (int i = 1; i <= 8; ++i)
        m_port->addItem(QStringLiteral("Port %1").arg(i));
    m_device = new QLabel;
    m_device->setStyleSheet(QStringLiteral("color: gray"));

    m_baud = new QComboBox;
    for (int rate : ConnectionSettings::BaudRates)
        m_baud->addItem(QString::number(rate));
    m_mode = new QComboBox;
    m_mode->addItems({QStringLiteral("RTU"), QStringLiteral("ASCII")});
    m_dataBits = new QComboBox;
    // The settings keep the position in each list, not its text.
    m_dataBits->addItems({QStringLiteral("7 бит данных"), QStringLiteral("8 бит данных")});
    m_stopBits = new QComboBox;
    m_stopBits->addItems({QStringLiteral("1 стоповый бит"), QStringLiteral("2 стоповых бита")});
    m_parity = new QComboBox;
    m_parity->addItems(
        {QStringLiteral("Нет"), QStringLiteral("Нечетная"), QStringLiteral("Четная")});
    m_timeout = makeSpin(1000);
    m_slave = makeSpin(1);
    m_refresh = makeSpin(1000);
    m_delay = makeSpin(10);

    auto* portRow = new QWidget;
    auto* portLayout = new QHBoxLayout(portRow);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->addWidget(m_port);
    portLayout->addWidget(m_device, 1);

    auto* form = new QFormLayout;
    m_form = form;
    form->addRow(QStringLiteral("Линия:"), m_line);
    form->addRow(QStringLiteral("Адрес (хост):"), m_host);
    form->addRow(QStringLiteral("Порт TCP:"), m_tcpPort);
    form->addRow(QStringLiteral("Режим:"), m_tcpFraming);
    form->addRow(QStringLiteral("Порт:"), portRow);
    form->addRow(QStringLiteral("Скорость [baud]:"), m_baud);
    form->addRow(QStringLiteral("Режим:"), m_mode);
    form->addRow(QStringLiteral("Бит данных:"), m_dataBits);
    form->addRow(QStringLiteral("Стоп бит:"), m_stopBits);
    form->addRow(QStringLiteral("Проверка четности:"), m_parity);
    form->addRow(QStringLiteral("Время ожидания ответа"),
                 withUnit(m_timeout, QStringLiteral("[мс]")));
    form->addRow(QStringLiteral("Задержка между запросами"),
                 withUnit(m_delay, QStringLiteral("[мс]")));
    form->addRow(QStringLiteral("Номер устройства"), m_slave);
    form->addRow(QStringLiteral("Частота обновления:"),
                 withUnit(m_refresh, QStringLiteral("[мс]")));

    auto* buttons = new QDialogButtonBox;
    QPushButton* connectButton =
        buttons->addButton(QStringLiteral("Соединиться с ПЧ"), QDialogButtonBox::ActionRole);
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(connectButton, &QPushButton::clicked, this, &ConnectionDialog::connectPressed);
    connect(ok, &QPushButton::clicked, this, &ConnectionDialog::okPressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_port, &QComboBox::currentIndexChanged, this, &ConnectionDialog::updatePortDevice);
    connect(m_line, &QComboBox::currentIndexChanged, this, &ConnectionDialog::showLineFields);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    load(settings);
}

void ConnectionDialog::load(const ConnectionSettings& s) {
    m_line->setCurrentIndex(s.line);
    m_host->setText(s.tcpHost);
    m_tcpPort->setValue(s.tcpPort);
    m_tcpFraming->setCurrentIndex(s.tcpFraming);
    m_port->setCurrentIndex(s.port - 1);
    m_baud->setCurrentIndex(s.baudIndex);
    m_mode->setCurrentIndex(s.protocolMode);
    m_dataBits->setCurrentIndex(s.dataBits);
    m_stopBits->setCurrentIndex(s.stopBits);
    m_parity->setCurrentIndex(s.parity);
    m_timeout->setValue(s.timeout);
    m_slave->setValue(s.slaveAddress);
    m_refresh->setValue(s.refreshPeriod);
    updatePortDevice();
    showLineFields();
}

ConnectionSettings ConnectionDialog::fields() const {
    ConnectionSettings s;
    s.line = m_line->currentIndex();
    s.tcpHost = m_host->text().trimmed();
    s.tcpPort = m_tcpPort->value();
    s.tcpFraming = m_tcpFraming->currentIndex();
    s.port = m_port->currentIndex() + 1;
    s.baudIndex = m_baud->currentIndex();
    s.protocolMode = m_mode->currentIndex();
    s.dataBits = m_dataBits->currentIndex();
    s.stopBits = m_stopBits->currentIndex();
    s.parity = m_parity->currentIndex();
    s.timeout = m_timeout->value();
    s.slaveAddress = m_slave->value();
    s.refreshPeriod = m_refresh->value();
    s.clamp();
    return s;
}

void ConnectionDialog::connectPressed() {
    if (!hostIsUsable())
        return;
    m_outcome = StoredAndConnect;
    accept();
}

void ConnectionDialog::okPressed() {
    if (!hostIsUsable())
        return;
    m_outcome = Stored;
    accept();
}

void ConnectionDialog::updatePortDevice() {
    if (!m_describePort) {
        m_device->clear();
        return;
    }
    const QString device = m_describePort(m_port->currentIndex() + 1);
    m_device->setText(device.isEmpty() ? QStringLiteral("(нет устройства)") : device);
}

void ConnectionDialog::showLineFields() {
    const bool tcp = m_line->currentIndex() == ConnectionSettings::Tcp;
    QWidget* const tcpFields[] = {m_host, m_tcpPort, m_tcpFraming};
    QWidget* const serialFields[] = {
        m_port->parentWidget(), m_baud, m_mode, m_dataBits, m_stopBits, m_parity};
    for (QWidget* field : tcpFields)
        m_form->setRowVisible(field, tcp);
    for (QWidget* field : serialFields)
        m_form->setRowVisible(field, !tcp);
    // The dialog takes the height of the rows shown, not of the longest line kind.
    if (isVisible())
        adjustSize();
}

bool ConnectionDialog::hostIsUsable() {
    if (m_line->currentIndex() != ConnectionSettings::Tcp)
        return true;
    const QString host = m_host->text().trimmed();
    if (ConnectionSettings::isUsableHost(host))
        return true;
    messages().error(host.isEmpty()
                         ? QStringLiteral("Укажите адрес (хост) ПЧ или шлюза для линии TCP.")
                         : QStringLiteral("Неверный адрес (хост): \"%1\".").arg(host));
    m_host->setFocus();
    return false;
}
