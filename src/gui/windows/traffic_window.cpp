#include "gui/windows/traffic_window.h"

#include "core/message_sink.h"
#include "gui/windows/file_dialogs.h"
#include "gui/windows/traffic_model.h"
#include "modbus/traffic_log.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("Журнал обмена");
// Often enough to follow a polled line, seldom enough not to redraw at the frame rate.
constexpr int RefreshMs = 250;

} // namespace

TrafficWindow::TrafficWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(new TrafficModel(this)),
      m_proxy(new QSortFilterProxyModel(this)), m_view(new QTableView), m_filter(new QLineEdit),
      m_pause(new QPushButton(QStringLiteral("Пауза"))),
      m_clear(new QPushButton(QStringLiteral("Очистить"))),
      m_save(new QPushButton(QStringLiteral("Сохранить..."))), m_timer(new QTimer(this)) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("TrafficForm"));
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterKeyColumn(-1); // any column
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setVisible(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);
    m_filter->setPlaceholderText(QStringLiteral("Фильтр"));
    m_filter->setClearButtonEnabled(true);
    m_pause->setCheckable(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_pause);
    bar->addWidget(m_clear);
    bar->addWidget(m_filter, 1);
    bar->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view);

    connect(m_filter, &QLineEdit::textChanged, m_proxy,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        if (!paused)
            refresh();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (TrafficLog* l = m_model->log())
            l->clear();
        m_model->update();
    });
    connect(m_save, &QPushButton::clicked, this, &TrafficWindow::save);
    connect(m_timer, &QTimer::timeout, this, &TrafficWindow::refresh);
    m_timer->start(RefreshMs);
    resize(900, 480);
}

void TrafficWindow::setLog(TrafficLog* log, const QString& windowCaption) {
    if (log == m_model->log())
        return;
    m_model->setLog(log);
    setWindowTitle(windowCaption.isEmpty() ? title : title + QStringLiteral(" - ") + windowCaption);
    m_view->scrollToBottom();
}

TrafficLog* TrafficWindow::log() const {
    return m_model->log();
}

void TrafficWindow::refresh() {
    if (isPaused())
        return;
    // The list follows the newest frame only while the user has not scrolled away from it.
    const QScrollBar* bar = m_view->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    m_model->update();
    if (atEnd)
        m_view->scrollToBottom();
}

bool TrafficWindow::isPaused() const {
    return m_pause->isChecked();
}

void TrafficWindow::setPaused(bool paused) {
    m_pause->setChecked(paused);
}

int TrafficWindow::shownRows() const {
    return m_proxy->rowCount();
}

QStringList TrafficWindow::shownRowTexts(int row) const {
    QStringList texts;
    for (int c = 0; c < TrafficModel::ColumnCount; ++c)
        texts << m_proxy->index(row, c).data().toString();
    return texts;
}

void TrafficWindow::save() {
    FileDialogs::Request request;
    request.caption = QStringLiteral("Сохранить журнал обмена");
    request.fileName = QStringLiteral("exchange.txt");
    request.filters = QStringList{QStringLiteral("Текст (*.txt)")};
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const QString path = FileDialogs::instance().saveFile(this, request);
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        messages().error(error);
}

bool TrafficWindow::saveTo(const QString& path, QString* error) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error =
                QStringLiteral("Не удалось записать файл %1:\n%2").arg(path, file.errorString());
        return false;
    }
    QStringList header;
    for (int c = 0; c < TrafficModel::ColumnCount; ++c)
        header << m_model->headerData(c, Qt::Horizontal).toString();
    QByteArray text = header.join(QLatin1Char('\t')).toUtf8() + '\n';
    for (int row = 0; row < shownRows(); ++row)
        text += shownRowTexts(row).join(QLatin1Char('\t')).toUtf8() + '\n';
    if (file.write(text) != text.size()) {
        if (error)
            *error =
                QStringLiteral("Не удалось записать файл %1:\n%2").arg(path, file.errorString());
        return false;
    }
    return true;
}
