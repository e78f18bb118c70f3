#include "gui/windows/traffic_model.h"

#include "modbus/frame_summary.h"
#include "modbus/modbus_pdu.h"
#include "modbus/traffic_log.h"

#include <QDateTime>

namespace {

const char* const columnCaptions[] = {"Время",        "Направление", "Адрес ПЧ", "Функция",
                                      "Адрес / кол.", "Ошибка",      "Кадр"};

const struct {
    int code;
    const char* text;
} exceptionTexts[] = {
    {ModbusPdu::IllegalFunction, "неверная функция"},
    {ModbusPdu::IllegalDataAddress, "неверный адрес"},
    {ModbusPdu::IllegalDataValue, "неверное значение"},
    {ModbusPdu::SlaveDeviceFailure, "отказ устройства"},
    {ModbusPdu::ParameterUnavailable, "параметр недоступен"},
    {ModbusPdu::ParameterReadOnly, "только чтение"},
};

QString errorText(const FrameSummary& s, const QByteArray& frame) {
    if (frame.isEmpty())
        return QString();
    if (!s.valid)
        return QStringLiteral("искаженный кадр");
    if (!s.exception)
        return QString();
    for (const auto& e : exceptionTexts) {
        if (e.code == s.exceptionCode)
            return QStringLiteral("%1 (%2)").arg(s.exceptionCode).arg(QString::fromUtf8(e.text));
    }
    return QString::number(s.exceptionCode);
}

QString addressCountText(const FrameSummary& s) {
    if (s.address >= 0 && s.value >= 0)
        return QStringLiteral("%1 = %2").arg(s.address).arg(s.value);
    if (s.address >= 0)
        return QStringLiteral("%1 / %2").arg(s.address).arg(s.count);
    if (s.byteCount >= 0)
        return QStringLiteral("%1 байт").arg(s.byteCount);
    return QString();
}

} // namespace

TrafficModel::TrafficModel(QObject* parent) : QAbstractTableModel(parent) {}

QStringList TrafficModel::rowTexts(const TrafficEntry& entry) {
    const FrameSummary s = FrameSummaries::summarize(entry.frame, entry.outgoing);
    QStringList texts;
    texts << QDateTime::fromMSecsSinceEpoch(entry.msecsSinceEpoch)
                 .toString(QStringLiteral("HH:mm:ss.zzz"))
          << (entry.outgoing  ? QStringLiteral("запрос")
              : entry.dropped ? QStringLiteral("отброшено")
                              : QStringLiteral("ответ"))
          << (s.slave >= 0 ? QString::number(s.slave) : QString())
          << (s.function >= 0 ? QString::number(s.function) : QString()) << addressCountText(s)
          << errorText(s, entry.frame)
          << (entry.frame.isEmpty() ? QStringLiteral("(нет байтов)")
                                    : FrameSummary::hex(entry.frame));
    return texts;
}

void TrafficModel::setLog(TrafficLog* log) {
    m_log = log;
    reload();
}

void TrafficModel::reload() {
    beginResetModel();
    m_rows.clear();
    m_seen = 0;
    if (m_log) {
        const QVector<TrafficEntry> entries = m_log->entries();
        m_rows.reserve(entries.size());
        for (const TrafficEntry& e : entries)
            m_rows.append(rowTexts(e));
        m_seen = m_log->recorded();
    }
    endResetModel();
}

void TrafficModel::update() {
    if (!m_log) {
        if (!m_rows.isEmpty())
            reload();
        return;
    }
    const quint64 recorded = m_log->recorded();
    if (recorded == m_seen)
        return;
    // Cleared, or more new frames than the ring holds: nothing of the old rows stays.
    if (recorded < m_seen || recorded - m_seen >= quint64(m_log->capacity())) {
        reload();
        return;
    }
    const int fresh = int(recorded - m_seen);
    const QVector<TrafficEntry> entries = m_log->entries();
    const int overflow = int(m_rows.size()) + fresh - m_log->capacity();
    if (overflow > 0) {
        beginRemoveRows({}, 0, overflow - 1);
        m_rows.remove(0, overflow);
        endRemoveRows();
    }
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + fresh - 1);
    for (int i = int(entries.size()) - fresh; i < entries.size(); ++i)
        m_rows.append(rowTexts(entries[i]));
    endInsertRows();
    m_seen = recorded;
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[index.row()].value(index.column());
    if (role == Qt::TextAlignmentRole && index.column() == Frame)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return QString::fromUtf8(columnCaptions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
