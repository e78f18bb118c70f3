#include "line_scan_dialog.h"

#include "gui/windows/connection_dialog.h"
#include "gui/windows/dialog_runner.h"
#include "modbus/port_map.h"

#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where a found drive's address, type and size are kept in its row.
constexpr int AddressRole = Qt::UserRole;
constexpr int TypeRole = Qt::UserRole + 1;
constexpr int SizeRole = Qt::UserRole + 2;

const char* const columnTitles[] = {"Адрес", "Тип ПЧ", "Типоразмер", "Версия ПО", "Примечание"};

QSpinBox* makeSpin(int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

LineScanDialog::LineScanDialog(QWidget* parent)
    : QDialog(parent), m_settings(LineScanSettings::load()), m_scanner(new LineScanner(this)) {
    setWindowTitle(QStringLiteral("Поиск ПЧ на линии"));

    m_lineButton = new QPushButton(QStringLiteral("Настройка линии…"));
    m_lineLabel = new QLabel;
    m_lineLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* lineRow = new QHBoxLayout;
    lineRow->addWidget(m_lineLabel, 1);
    lineRow->addWidget(m_lineButton);

    m_from = makeSpin(1, 247, m_settings.range.from);
    m_to = makeSpin(1, 247, m_settings.range.to);
    // Long enough for an answer at 9600 baud and a drive's reply delay, short enough that an
    // empty address costs little; a slow line needs more.
    m_timeout = makeSpin(20, 10000, m_settings.range.timeoutMs);
    m_timeout->setSuffix(QStringLiteral(" мс"));
    m_timeout->setSingleStep(10);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(QStringLiteral("С адреса")));
    rangeRow->addWidget(m_from);
    rangeRow->addSpacing(12);
    rangeRow->addWidget(new QLabel(QStringLiteral("по адрес")));
    rangeRow->addWidget(m_to);
    rangeRow->addStretch(1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Линия:"), lineRow);
    form->addRow(QStringLiteral("Адреса:"), rangeRow);
    form->addRow(QStringLiteral("Ожидание ответа на адрес:"), m_timeout);

    m_start = new QPushButton(QStringLiteral("Начать поиск"));
    m_abort = new QPushButton(QStringLiteral("Прервать"));
    m_progress = new QProgressBar;
    m_progress->setFormat(QStringLiteral("адрес %v"));
    m_status = new QLabel;
    m_status->setWordWrap(true);
    // An empty status keeps its line, so the list below does not jump when a scan starts.
    m_status->setMinimumHeight(m_status->fontMetrics().lineSpacing());
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_start);
    runRow->addWidget(m_progress, 1);
    runRow->addWidget(m_abort);

    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const char* title : columnTitles)
        titles << QString::fromUtf8(title);
    m_list->setHeaderLabels(titles);
    m_list->header()->setStretchLastSection(true);

    m_open = new QPushButton(QStringLiteral("Открыть схему"));
    m_close = new QPushButton(QStringLiteral("Закрыть"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_open);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(runRow);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_lineButton, &QPushButton::clicked, this, &LineScanDialog::editLine);
    connect(m_start, &QPushButton::clicked, this, &LineScanDialog::startScan);
    connect(m_abort, &QPushButton::clicked, this, &LineScanDialog::abortScan);
    connect(m_open, &QPushButton::clicked, this, &LineScanDialog::openSchema);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &LineScanDialog::updateOpenButton);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &LineScanDialog::openSchema);
    // The range never turns round: each end pushes the other along.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int from) {
        if (m_to->value() < from)
            m_to->setValue(from);
    });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int to) {
        if (m_from->value() > to)
            m_from->setValue(to);
    });
    connect(m_scanner, &LineScanner::addressReached, m_progress, &QProgressBar::setValue);
    connect(m_scanner, &LineScanner::driveFound, this, &LineScanDialog::addFound);
    connect(m_scanner, &LineScanner::finished, this, &LineScanDialog::scanFinished);

    m_lineLabel->setText(lineSummary(m_settings.line));
    showRunning(false);
    updateOpenButton();
    resize(sizeHint().expandedTo(QSize(600, 400)));
    for (int column = 0; column < NoteColumn; ++column)
        m_list->resizeColumnToContents(column);
}

LineScanDialog::~LineScanDialog() {
    m_scanner->disconnect(this);
    m_scanner->abort();
}

QString LineScanDialog::lineSummary(const ConnectionSettings& line) {
    if (line.line == ConnectionSettings::Tcp) {
        return QStringLiteral("TCP %1:%2, %3")
            .arg(line.tcpHost)
            .arg(line.tcpPort)
            .arg(line.tcpFraming == ConnectionSettings::ModbusTcp ? QStringLiteral("Modbus TCP")
                                                                  : QStringLiteral("RTU"));
    }
    static const char parities[] = {'N', 'O', 'E'};
    const QString device = PortMap::devicePath(line.port);
    QString port = QStringLiteral("Port %1").arg(line.port);
    if (!device.isEmpty())
        port += QStringLiteral(" (%1)").arg(device);
    return QStringLiteral("%1, %2, %3 бод, %4%5%6")
        .arg(port, line.protocolMode == 0 ? QStringLiteral("RTU") : QStringLiteral("ASCII"))
        .arg(line.baudRate())
        .arg(line.dataBits == 0 ? 7 : 8)
        .arg(QLatin1Char(parities[line.parity]))
        .arg(line.stopBits + 1);
}

void LineScanDialog::editLine() {
    ConnectionDialog dialog(m_settings.line, this,
                            [](int port) { return PortMap::describe(port); });
    // The addresses are the range's; the dialog's time-out is for the schema opened later.
    dialog.slaveBox()->setEnabled(false);
    DialogRunner::exec(dialog);
    if (dialog.outcome() == ConnectionDialog::Cancelled)
        return;
    m_settings.line = dialog.fields();
    m_settings.save();
    m_lineLabel->setText(lineSummary(m_settings.line));
    // "Соединиться с ПЧ" here means: look on that line now.
    if (dialog.outcome() == ConnectionDialog::StoredAndConnect)
        startScan();
}

void LineScanDialog::takeFields() {
    m_settings.range.from = m_from->value();
    m_settings.range.to = m_to->value();
    m_settings.range.timeoutMs = m_timeout->value();
    m_settings.save();
}

void LineScanDialog::startScan() {
    if (m_scanner->isRunning())
        return;
    takeFields();
    m_list->clear();
    m_status->clear();
    m_status->setStyleSheet(QString());
    m_progress->setRange(m_settings.range.from, m_settings.range.to);
    m_progress->setValue(m_settings.range.from);
    showRunning(true);
    m_lineLabel->setText(lineSummary(m_settings.line));
    m_scanner->start(m_settings.line, m_settings.range);
}

void LineScanDialog::abortScan() {
    m_scanner->abort();
}

void LineScanDialog::addFound(const LineScanner::Found& found) {
    const DriveProbe::Identity& id = found.identity;
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(AddressColumn, QString::number(found.address));
    item->setTextAlignment(AddressColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(TypeColumn, id.type == SchemaType::Unknown ? id.text.left(3)
                                                             : SchemaTypes::shortName(id.type));
    item->setText(SizeColumn, id.powerSize ? SchemaTypes::powerSizeText(id.type, id.powerSize)
                                           : id.text.mid(4, 3));
    item->setText(FirmwareColumn, id.firmware);
    item->setText(NoteColumn, found.problem);
    item->setToolTip(NoteColumn, found.problem.isEmpty()
                                     ? QString()
                                     : found.problem + QStringLiteral(": \"%1\"").arg(id.text));
    item->setData(AddressColumn, AddressRole, found.address);
    item->setData(AddressColumn, TypeRole, found.isKnown() ? int(id.type) : -1);
    item->setData(AddressColumn, SizeRole, id.powerSize);
    if (!found.isKnown()) {
        for (int column = 0; column < m_list->columnCount(); ++column)
            item->setForeground(column, QColor(Qt::darkGray));
    }
    for (int column = 0; column < NoteColumn; ++column)
        m_list->resizeColumnToContents(column);
    if (!m_list->currentItem())
        m_list->setCurrentItem(item);
}

void LineScanDialog::scanFinished(LineScanner::End end, const QString& message) {
    showRunning(false);
    const int count = m_list->topLevelItemCount();
    switch (end) {
    case LineScanner::End::Done:
        m_status->setText(count ? QStringLiteral("Найдено ПЧ: %1.").arg(count)
                                : QStringLiteral("По адресам %1–%2 ни один ПЧ не ответил.")
                                      .arg(m_settings.range.from)
                                      .arg(m_settings.range.to));
        break;
    case LineScanner::End::Aborted:
        m_status->setText(QStringLiteral("Поиск прерван. Найдено ПЧ: %1.").arg(count));
        break;
    case LineScanner::End::PortFailed:
        m_list->clear();
        m_status->setStyleSheet(QStringLiteral("color: red"));
        m_status->setText(message);
        break;
    }
    updateOpenButton();
}

void LineScanDialog::showRunning(bool running) {
    m_start->setVisible(!running);
    m_abort->setVisible(running);
    m_progress->setVisible(running);
    m_lineButton->setEnabled(!running);
    m_from->setEnabled(!running);
    m_to->setEnabled(!running);
    m_timeout->setEnabled(!running);
}

void LineScanDialog::updateOpenButton() {
    const QTreeWidgetItem* item = m_list->currentItem();
    m_open->setEnabled(item && item->data(AddressColumn, TypeRole).toInt() >= 0);
}

void LineScanDialog::openSchema() {
    const QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const int type = item->data(AddressColumn, TypeRole).toInt();
    if (type < 0)
        return;
    ConnectionSettings line = m_settings.line;
    line.slaveAddress = item->data(AddressColumn, AddressRole).toInt();
    emit openSchemaRequested(SchemaType(type), item->data(AddressColumn, SizeRole).toInt(), line);
}

void LineScanDialog::hideEvent(QHideEvent* event) {
    m_scanner->abort();
    QDialog::hideEvent(event);
}
