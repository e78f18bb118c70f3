#include "request_engine.h"

#include "core/codecs.h"
#include "core/message_sink.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/connection_settings.h"
#include "link/modbus/modbus_master.h"
#include "link/request_numbers.h"
#include "link/trip_codes.h"
#include "schema/schema_editor.h"

#include <QTreeWidgetItem>

namespace {

// A request is tried at most this many times in a row.
constexpr int MaxTries = 10;

const QString error2Text = QStringLiteral("Номер ошибки : 2\r\nНеверно задан адрес параметра");
const QString error1Text = QStringLiteral("Номер ошибки : 1\r\nНеверно задана функция");
const QString tooManyPacketsText = QStringLiteral(
    "Слишком много ошибочных пакетов!\r\nПроверьте канал связи на помехозащищенность.");

QString resultErrorText(int error) {
    return QStringLiteral("Result Error = ") + QString::number(error);
}

int commandBitRequest(const QString& name) {
    static const struct {
        const char* name;
        int request;
    } commandBits[] = {{"Reset", Request::Reset},
                       {"BlcOff", Request::BlcOff},
                       {"Enable", Request::Enable},
                       {"Direct", Request::Direct}};
    for (const auto& c : commandBits) {
        if (name == QLatin1String(c.name))
            return c.request;
    }
    return Request::BitWrite;
}

bool isHistoryCode(const QString& name) {
    return name.size() == 8 && name.startsWith(QLatin1String("History")) &&
           name.back() >= QLatin1Char('1') && name.back() <= QLatin1Char('4');
}

} // namespace

RequestEngine::RequestEngine(ModbusMaster* master, const RegisterMap* map, SchemaDocument* document,
                             int schemaType, QObject* parent)
    : QObject(parent), m_master(master), m_map(map), m_doc(document), m_schemaType(schemaType) {
    connect(m_master, &ModbusMaster::resultOk, this, &RequestEngine::onResultOk);
    connect(m_master, &ModbusMaster::resultError, this, &RequestEngine::onResultError);
}

int RequestEngine::slave() {
    return ConnectionSettings::current().slaveAddress;
}

int RequestEngine::refreshPeriod() {
    return ConnectionSettings::current().refreshPeriod;
}

void RequestEngine::setResultHandler(int request, Handler handler) {
    m_handlers.insert(request, std::move(handler));
}

void RequestEngine::setPollRetry(int request, std::function<void()> retry) {
    m_pollRetry.insert(request, std::move(retry));
}

// ---- single values by name ----

bool RequestEngine::writeParameter(const QString& name) {
    const RegisterRow* row = m_map->findRow(name);
    if (!row || (row->writableOnlyBlocked() && m_driveUnblocked))
        return false;
    m_busy.set(BusyMark::WritePending);
    m_currentName = name;
    const bool sent = row->isBit ? writeBit(name, m_doc->integer(name))
                                 : writeRegisterRange(name, name, Request::Write);
    if (!sent)
        m_busy.clear(BusyMark::WritePending); // no result will come to clear it
    return sent;
}

bool RequestEngine::writeBit(const QString& name, int value) {
    const RegisterRow* row = m_map->findRow(name);
    if (!row)
        return false;
    m_blockStart = row->addr;
    m_blockCount = 1;
    const int request = commandBitRequest(name);
    const bool accepted = m_master->defineBitWrite(request, slave(), row->addr, WritePeriodMs) &&
                          m_master->setBitBuffer(request, 0, value ? 1 : 0) &&
                          m_master->sendOnce(request);
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::readParameter(const QString& name) {
    if (m_busy.has(BusyMark::BulkWrite))
        return false;
    const RegisterRow* row = m_map->findRow(name);
    if (!row)
        return false;
    m_busy.set(BusyMark::ReadPending);
    m_currentName = name;
    const bool sent = row->isBit ? readBitRange(name, name, Request::Read)
                                 : readRegisterRange(name, name, Request::Read);
    if (!sent)
        m_busy.clear(BusyMark::ReadPending);
    return sent;
}

// ---- block requests ----

bool RequestEngine::resolve(const QString& first, const QString& last, RegisterRange* range) {
    for (const QString& name : {first, last}) {
        if (m_map->find(name) < 0) {
            messages().error(RegisterMap::notFoundText(name));
            return false;
        }
    }
    if (!m_map->range(first, last, range)) {
        messages().error(RegisterMap::notFoundText(last));
        return false;
    }
    m_blockStart = range->start;
    m_blockCount = range->count;
    return true;
}

void RequestEngine::afterRangeRequest(bool accepted) {
    m_txRefused = !accepted;
    emit txPulse();
}

bool RequestEngine::readRegisterRange(const QString& first, const QString& last, int request) {
    RegisterRange range;
    if (!resolve(first, last, &range))
        return false;
    const bool accepted =
        m_master->defineRegisterRead(request, slave(), range.start, range.count, refreshPeriod()) &&
        m_master->sendOnce(request);
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::readBitRange(const QString& first, const QString& last, int request) {
    RegisterRange range;
    if (!resolve(first, last, &range))
        return false;
    const bool accepted =
        m_master->defineBitRead(request, slave(), range.start, range.count, refreshPeriod()) &&
        m_master->sendOnce(request);
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::writeRegisterRange(const QString& first, const QString& last, int request) {
    RegisterRange range;
    if (!resolve(first, last, &range))
        return false;
    bool accepted = m_master->defineRegisterBlockWrite(request, slave(), range.start, range.count,
                                                       WritePeriodMs);
    for (int k = 0; accepted && k < range.rows.size(); ++k) {
        const RegisterRow& row = m_map->row(range.rows[k]);
        if (row.isSection() || !m_doc->contains(row.name2))
            continue;
        const int index = range.registers[k] - range.start;
        const double value = m_doc->number(row.name2);
        if (row.isPairHigh() && k + 1 < range.rows.size()) {
            const auto words = Codec::encodePair(value, m_map->row(range.rows[k + 1]));
            m_master->setRegisterBuffer(request, index, words.first);
            m_master->setRegisterBuffer(request, index + 1, words.second);
            ++k; // the low word is written with its high word
        } else {
            const double factor = Codec::speedFactor(row.name2, m_schemaType);
            m_master->setRegisterBuffer(request, index, Codec::encodeSingle(value / factor, row));
        }
    }
    accepted = accepted && m_master->sendOnce(request);
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::writeBitRange(const QString& first, const QString& last, int request) {
    if (m_stopRequest)
        return false;
    RegisterRange range;
    if (!resolve(first, last, &range))
        return false;
    bool accepted =
        m_master->defineBitBlockWrite(request, slave(), range.start, range.count, WritePeriodMs);
    for (int k = 0; accepted && k < range.rows.size(); ++k) {
        const RegisterRow& row = m_map->row(range.rows[k]);
        // A row absent from the document keeps its position, so later bits stay in place.
        if (row.isSection() || !m_doc->contains(row.name2))
            continue;
        m_master->setBitBuffer(request, range.registers[k] - range.start,
                               m_doc->integer(row.name2) ? 1 : 0);
    }
    accepted = accepted && m_master->sendOnce(request);
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::writeRegisterDirect(int address, int value) {
    const bool accepted =
        m_master->defineRegisterWrite(Request::Write, slave(), address, WritePeriodMs) &&
        m_master->setRegisterBuffer(Request::Write, 0, value & 0xFFFF) &&
        m_master->sendOnce(Request::Write);
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::writeBitDirect(int address, int value) {
    const bool accepted =
        m_master->defineBitWrite(Request::Write, slave(), address, WritePeriodMs) &&
        m_master->setBitBuffer(Request::Write, 0, value) && m_master->sendOnce(Request::Write);
    afterRangeRequest(accepted);
    return accepted;
}

// ---- storing received blocks ----

void RequestEngine::storeRegisterValue(int rowPos, const RegisterRange& range, int k, int request,
                                       int* skipNext) {
    const RegisterRow& row = m_map->row(rowPos);
    const int index = range.registers[k] - range.start;
    const int word = m_master->registerBuffer(request, index);
    *skipNext = 0;
    double value = 0;
    if (row.isPairHigh() && k + 1 < range.rows.size()) {
        const int low = m_master->registerBuffer(request, index + 1);
        value = Codec::decodePair(word, low, row, m_map->row(range.rows[k + 1]));
        *skipNext = 1;
    } else {
        value = Codec::decodeSingle(word, row) * Codec::speedFactor(row.name2, m_schemaType);
    }
    if (!m_doc->contains(row.name2))
        return;
    if (row.name2 == QLatin1String("AIN_AutoZS")) {
        const int raw = word & 0xFFFF;
        m_doc->setInteger(row.name2, raw);
        static const char* const inputs[] = {"AIN_VIN1_AutoZS", "AIN_VIN2_AutoZS",
                                             "AIN_CIN1_AutoZS", "AIN_CIN2_AutoZS"};
        for (int bit = 0; bit < 4; ++bit)
            m_doc->setInteger(QLatin1String(inputs[bit]), (raw >> bit) & 1);
    } else if (isHistoryCode(row.name2)) {
        m_doc->setValue(row.name2, tripCodeText(static_cast<qint16>(word)));
    } else {
        m_doc->setNumber(row.name2, value);
    }
    emit valueStored(row.name2);
}

void RequestEngine::storeRegisterRange(const QString& first, const QString& last, int request) {
    RegisterRange range;
    if (!m_map->range(first, last, &range))
        return;
    for (int k = 0; k < range.rows.size(); ++k) {
        if (m_map->row(range.rows[k]).isSection())
            continue;
        int skip = 0;
        storeRegisterValue(range.rows[k], range, k, request, &skip);
        k += skip;
    }
    if (request == Request::Read)
        storeRead(first);
}

void RequestEngine::storeBitRange(const QString& first, const QString& last, int request) {
    RegisterRange range;
    if (!m_map->range(first, last, &range))
        return;
    for (int k = 0; k < range.rows.size(); ++k) {
        const RegisterRow& row = m_map->row(range.rows[k]);
        if (row.isSection() || !m_doc->contains(row.name2))
            continue;
        m_doc->setInteger(row.name2,
                          m_master->bitBuffer(request, range.registers[k] - range.start));
        emit valueStored(row.name2);
    }
    if (request == Request::Read)
        storeRead(first);
}

void RequestEngine::storeRead(const QString& name) {
    if (!m_editor)
        return;
    // The value read back goes through the same commit as an edit, without being sent again,
    // so that the rules that depend on it hold. The commit stores what the row shows, rounded
    // to its decimals in display units; the document keeps the drive's exact value instead.
    if (m_editor->syncRowFromXml(TreeKind::Main, name)) {
        if (QTreeWidgetItem* row = m_editor->findRow(TreeKind::Main, name)) {
            const QString exact = m_doc->value(name);
            m_editor->commitValue(TreeKind::Main, name, false, row->text(clnValue));
            if (row->text(clnType).toInt() == 3)
                m_doc->setValue(name, exact);
        }
    }
}

// ---- commands ----

void RequestEngine::reenableTransferCommands() {
    m_commands.receiveAll = true;
    if (m_accessLevel > 0) {
        m_commands.transmitAll = true;
        m_commands.writeEdited = true;
    }
    emit commandsChanged();
}

void RequestEngine::endTransferCommands() {
    m_stopRequest = false;
    m_commands.stopTransfer = false;
    emit commandsChanged();
}

// ---- results ----

void RequestEngine::onResultOk(int request) {
    m_rxError = false;
    emit rxPulse();
    m_errorCount = 0;

    if (request == Request::Write || request == Request::BitWrite) {
        if (m_writeHook && m_writeHook(request)) {
            // the edited-list write took it
        } else {
            m_busy.clear(BusyMark::WritePending);
            m_busy.clear(BusyMark::CyclogramStep);
            if (!m_busy.has(BusyMark::OscilloscopeActive))
                readParameter(m_currentName);
        }
    } else if (request == Request::Read) {
        m_busy.clear(BusyMark::ReadPending);
        const RegisterRow* row = m_map->findRow(m_currentName);
        if (row) {
            if (row->isBit)
                storeBitRange(m_currentName, m_currentName, Request::Read);
            else
                storeRegisterRange(m_currentName, m_currentName, Request::Read);
            if (m_editor)
                m_editor->setEditedMark(m_currentName, false);
        }
        if (m_readHook)
            m_readHook(request);
    } else if (Request::isCommandBit(request)) {
        m_busy.clear(BusyMark::WritePending);
        emit statusLineRequested();
    } else if (const auto it = m_handlers.constFind(request); it != m_handlers.constEnd()) {
        (*it)(request);
    }

    if (m_busy.has(BusyMark::Monitoring))
        m_master->startPolling(Request::Monitoring);
    if (m_busy.has(BusyMark::OscilloscopeActive))
        m_master->startPolling(Request::Oscilloscope);
}

void RequestEngine::finalFailureCleanup() {
    m_busy.clearAll();
    // The next request gets its own ten tries.
    m_errorCount = 0;
}

void RequestEngine::onResultError(int request, int error) {
    m_rxError = true;
    emit rxPulse();

    if (Request::isPolled(request)) {
        if (error == 1 || error == 2) {
            m_master->stopPolling(request);
            m_busy.clearAll();
            reenableTransferCommands();
            endTransferCommands();
            messages().error(error == 2 ? error2Text : error1Text);
            return;
        }
        ++m_errorCount;
        if (m_errorCount < MaxTries) {
            int retry = 0;
            if (m_busy.has(BusyMark::Monitoring))
                retry = Request::Monitoring;
            else if (m_busy.has(BusyMark::OscilloscopeActive))
                retry = Request::Oscilloscope;
            if (const auto it = m_pollRetry.constFind(retry); retry && it != m_pollRetry.constEnd())
                (*it)();
            return;
        }
        m_master->stopPolling(request);
        finalFailureCleanup();
        if (error == 10) {
            emit disconnectRequested();
            messages().error(QStringLiteral("Связь с устройством отсутствует (таймаут)!"));
        } else if (error == 11) {
            emit disconnectRequested();
            messages().error(tooManyPacketsText);
        } else {
            messages().error(resultErrorText(error));
        }
        return;
    }

    if (error == 1 || error == 2) {
        emit closeProgressRequested();
        messages().error(error == 2 ? error2Text : error1Text);
        m_errorCount = 0;
        m_busy.clearAll();
        reenableTransferCommands();
        endTransferCommands();
        return;
    }
    ++m_errorCount;
    if (m_errorCount < MaxTries) {
        const bool accepted = m_master->sendOnce(request);
        afterRangeRequest(accepted);
        if (accepted)
            return;
        // The port is gone: nothing can be repeated, so this is the final failure.
        error = 10;
    }
    finalFailureCleanup();
    emit closeProgressRequested();
    switch (error) {
    case 10:
        emit disconnectRequested();
        messages().error(QStringLiteral("Не удалось установить связь с устройством!"));
        break;
    case 11:
        emit disconnectRequested();
        messages().error(tooManyPacketsText);
        break;
    case 16:
        messages().error(
            QStringLiteral("Параметр временно недоступен!\rВозможно не установлен флаг "
                           "управления по сети или установлен флаг \"Снятие "
                           "блокировки\" (разрешена модуляция)\r") +
            resultErrorText(error));
        break;
    case 17:
        messages().error(QStringLiteral("Параметр доступен только для чтения!\r") +
                         resultErrorText(error));
        break;
    default:
        messages().error(resultErrorText(error));
        break;
    }
}
