#include "request_engine.h"

#include "core/codecs.h"
#include "core/message_sink.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/request_numbers.h"
#include "link/send_check.h"
#include "link/tcp_failure_text.h"
#include "link/trip_codes.h"
#include "modbus/modbus_master.h"
#include "modbus/modbus_pdu.h"
#include "params/parameter_store.h"

#include <algorithm>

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
                             SchemaType schemaType, QObject* parent)
    : QObject(parent), m_master(master), m_map(map), m_doc(document), m_schemaType(schemaType) {
    connect(m_master, &ModbusMaster::resultOk, this, &RequestEngine::onResultOk);
    connect(m_master, &ModbusMaster::resultError, this, &RequestEngine::onResultError);
}

void RequestEngine::setResultHandler(int request, const Handler& handler) {
    m_handlers.insert(request, handler);
}

void RequestEngine::setPollRetry(int request, const std::function<void()>& retry) {
    m_pollRetry.insert(request, retry);
}

// ---- sent requests ----

bool RequestEngine::send(int request, const QString& name) {
    const bool first = m_order == WriteOrder::First;
    if (m_order != WriteOrder::Queued)
        withdrawWaitingWrites(name);
    if (!(first ? m_master->sendFirst(request) : m_master->sendOnce(request))) {
        m_refusal = Refusal::MasterRefused;
        return false;
    }
    SentRequest sent;
    sent.request = request;
    sent.name = name;
    sent.chain = m_chainSend;
    m_sent.insert(m_master->lastSendId(), sent);
    return true;
}

void RequestEngine::withdrawWaitingWrites(const QString& name) {
    m_sent.removeIf([&](const QHash<quint64, SentRequest>::iterator it) {
        const bool write = it->request == Request::Write || it->request == Request::BitWrite;
        return write && !it->chain && it->name == name && m_master->withdraw(it.key());
    });
}

bool RequestEngine::writeOutstanding(const QString& name) const {
    return std::any_of(m_sent.cbegin(), m_sent.cend(), [&name](const SentRequest& sent) {
        return sent.name == name &&
               (sent.request == Request::Write || sent.request == Request::BitWrite ||
                Request::isCommandBit(sent.request));
    });
}

RequestEngine::SentRequest RequestEngine::takeDelivered(int request) {
    const auto it = m_sent.constFind(m_master->deliveringId());
    if (it != m_sent.cend()) {
        SentRequest sent = *it;
        m_sent.erase(it);
        return sent;
    }
    // Sent by someone else under a number of ours (identification, live operations).
    SentRequest other;
    other.request = request;
    other.name = m_currentName;
    return other;
}

void RequestEngine::forgetRequests() {
    m_sent.clear();
    if (m_parameters && AccessLevels::aboveBasic(accessLevel())) {
        for (const HeldWrite& held : std::as_const(m_heldWrites))
            m_parameters->setEdited(held.name, true);
    }
    m_heldWrites.clear();
}

QStringList RequestEngine::heldWrites() const {
    QStringList names;
    for (const HeldWrite& held : m_heldWrites)
        names << held.name;
    return names;
}

void RequestEngine::setChainRunning(bool running) {
    m_chainRunning = running;
    if (!running && m_online)
        flushHeldWrites();
}

void RequestEngine::writeParameterWhenFree(const QString& name) {
    if (!m_chainRunning) {
        writeParameter(name);
        return;
    }
    for (HeldWrite& held : m_heldWrites) {
        if (held.name == name) {
            held.value = m_doc->value(name);
            return;
        }
    }
    m_heldWrites.append({name, m_doc->value(name)});
}

void RequestEngine::flushHeldWrites() {
    const QVector<HeldWrite> held = m_heldWrites;
    m_heldWrites.clear();
    for (const HeldWrite& h : held) {
        if (m_doc->value(h.name) != h.value) {
            // A receive has stored the drive's value over the user's since the edit.
            m_doc->setValue(h.name, h.value);
            if (m_parameters)
                m_parameters->showValue(h.name);
        }
        writeParameter(h.name);
    }
}

// ---- single values by name ----

bool RequestEngine::writeParameter(const QString& name, WriteOrder order) {
    m_refusal = Refusal::None;
    m_refusalText.clear();
    const RegisterRow* row = m_map->findRow(name);
    if (!row) {
        m_refusal = Refusal::NotInMap;
        return false;
    }
    if (row->writableOnlyBlocked() && m_driveState.driveUnblocked()) {
        m_refusal = Refusal::Locked;
        return false;
    }
    m_busy.set(BusyMark::WritePending);
    m_currentName = name;
    m_order = order;
    const bool sent = row->isBit ? writeBit(name, m_doc->integer(name))
                                 : writeRegisterRange(name, name, Request::Write);
    m_order = WriteOrder::Queued;
    if (!sent)
        m_busy.clear(BusyMark::WritePending); // no result will come to clear it
    if (m_refusal == Refusal::Unfit && !m_chainSend)
        messages().error(SendCheck::refusedWriteText(name, m_refusalText));
    return sent;
}

bool RequestEngine::writeBit(const QString& name, int value) {
    m_refusal = Refusal::None;
    const RegisterRow* row = m_map->findRow(name);
    if (!row) {
        m_refusal = Refusal::NotInMap;
        return false;
    }
    m_blockStart = row->addr;
    m_blockCount = 1;
    const int request = commandBitRequest(name);
    bool accepted = m_master->defineBitWrite(request, slave(), row->addr, WritePeriodMs) &&
                    m_master->setBitBuffer(request, 0, value ? 1 : 0);
    if (!accepted)
        m_refusal = Refusal::MasterRefused;
    accepted = accepted && send(request, name);
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::readParameter(const QString& name) {
    m_refusal = Refusal::None;
    if (m_busy.has(BusyMark::BulkWrite)) {
        m_refusal = Refusal::Busy;
        return false;
    }
    const RegisterRow* row = m_map->findRow(name);
    if (!row) {
        m_refusal = Refusal::NotInMap;
        return false;
    }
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
    m_refusal = Refusal::None;
    for (const QString& name : {first, last}) {
        if (m_map->find(name) < 0) {
            m_refusal = Refusal::NotInMap;
            messages().error(RegisterMap::notFoundText(name));
            return false;
        }
    }
    if (!m_map->range(first, last, range)) {
        m_refusal = Refusal::NotInMap;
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
    bool accepted =
        m_master->defineRegisterRead(request, slave(), range.start, range.count, refreshPeriod());
    if (!accepted)
        m_refusal = Refusal::MasterRefused;
    accepted = accepted && send(request, first == last ? first : QString());
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::readBitRange(const QString& first, const QString& last, int request) {
    RegisterRange range;
    if (!resolve(first, last, &range))
        return false;
    bool accepted =
        m_master->defineBitRead(request, slave(), range.start, range.count, refreshPeriod());
    if (!accepted)
        m_refusal = Refusal::MasterRefused;
    accepted = accepted && send(request, first == last ? first : QString());
    afterRangeRequest(accepted);
    return accepted;
}

// The split of a block at rows that may not be sent keeps its steps together on purpose.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool RequestEngine::writeRegisterRange(const QString& first, const QString& last, int request,
                                       Part part) {
    RegisterRange range;
    if (!resolve(first, last, &range))
        return false;
    const int lastRow = part.last < 0 ? int(range.rows.size()) - 1 : part.last;
    if (part.first < 0 || part.first > lastRow || lastRow >= range.rows.size()) {
        m_refusal = Refusal::NotInMap;
        return false;
    }
    // The part's registers: from its first row's register to its last row's (and the low
    // word of a pair that ends it).
    int start = -1;
    int end = -1;
    for (int k = part.first; k <= lastRow; ++k) {
        if (range.registers[k] < 0)
            continue;
        if (start < 0)
            start = range.registers[k];
        end = range.registers[k];
        const RegisterRow& row = m_map->row(range.rows[k]);
        if (row.isPairHigh() && k + 1 < range.rows.size() && k == lastRow)
            end = range.registers[k + 1];
    }
    if (start < 0) {
        m_refusal = Refusal::NotInMap;
        return false;
    }
    m_blockStart = start;
    m_blockCount = end - start + 1;
    bool accepted =
        m_master->defineRegisterBlockWrite(request, slave(), start, end - start + 1, WritePeriodMs);
    if (!accepted)
        m_refusal = Refusal::MasterRefused;
    for (int k = part.first; accepted && k <= lastRow; ++k) {
        const RegisterRow& row = m_map->row(range.rows[k]);
        if (row.isSection() || !m_doc->contains(row.name2))
            continue;
        const int index = range.registers[k] - start;
        const bool pair = row.isPairHigh() && k + 1 < range.rows.size();
        // Nothing the drive would read as another number goes out, not even as part of a block.
        const QString why = refusalAt(range, k);
        if (!why.isEmpty()) {
            m_refusal = Refusal::Unfit;
            m_refusalText = why;
            m_txRefused = true;
            return false;
        }
        const double value = m_doc->number(row.name2);
        if (pair) {
            const auto words = Codec::encodePair(value, m_map->row(range.rows[k + 1]));
            m_master->setRegisterBuffer(request, index, words.first);
            m_master->setRegisterBuffer(request, index + 1, words.second);
            ++k; // the low word is written with its high word
        } else {
            const double factor = Codec::speedFactor(row.name2, m_schemaType);
            m_master->setRegisterBuffer(request, index, Codec::encodeSingle(value / factor, row));
        }
    }
    accepted = accepted && send(request, first == last ? first : QString());
    afterRangeRequest(accepted);
    return accepted;
}

QString RequestEngine::refusalAt(const RegisterRange& range, int k) const {
    const RegisterRow& row = m_map->row(range.rows[k]);
    const bool pair = row.isPairHigh() && k + 1 < range.rows.size();
    return SendCheck::refusal(*m_doc, row, pair ? &m_map->row(range.rows[k + 1]) : nullptr,
                              m_schemaType, m_limits.isEmpty() ? nullptr : &m_limits);
}

RequestEngine::RowFit RequestEngine::rowFit(const RegisterRange& range, int k) const {
    const RegisterRow& row = m_map->row(range.rows[k]);
    // Whatever a block's buffer held at a row the document lacks (the previous block's words)
    // must not reach the drive: the block is split around it.
    if (!m_doc->contains(row.name2))
        return RowFit::Absent;
    // A block goes to a running drive as well: what the single write keeps back while the
    // drive is unblocked, the block keeps back too.
    if (!row.isBit && row.writableOnlyBlocked() && m_driveState.driveUnblocked())
        return RowFit::Locked;
    const QString why = row.isBit ? SendCheck::bitRefusal(*m_doc, row.name2) : refusalAt(range, k);
    return why.isEmpty() ? RowFit::Sendable : RowFit::Unfit;
}

QVector<QPair<int, RequestEngine::RowFit>>
RequestEngine::rowFits(const RegisterRange& range) const {
    QVector<QPair<int, RowFit>> fits;
    for (int k = 0; k < range.rows.size(); ++k) {
        const RegisterRow& row = m_map->row(range.rows[k]);
        if (row.isSection())
            continue;
        fits.append({k, rowFit(range, k)});
        if (!row.isBit && row.isPairHigh())
            ++k; // the low word belongs to its high word
    }
    return fits;
}

QVector<RequestEngine::Part> RequestEngine::sendableParts(const QString& first, const QString& last,
                                                          QStringList* unfit, QStringList* locked,
                                                          QStringList* absent) {
    RegisterRange range;
    if (!m_map->range(first, last, &range))
        return {Part{}}; // the write itself names what is missing
    QVector<Part> parts;
    Part open{-1, -1};
    bool split = false;
    for (const auto& [k, fit] : rowFits(range)) {
        if (fit == RowFit::Sendable) {
            open.first = open.first < 0 ? k : open.first;
            open.last = k;
            continue;
        }
        split = true;
        const QString& name = m_map->row(range.rows[k]).name2;
        // Only the parameters of this type of drive are missed; other rows of the map in the
        // block are none of its business.
        QStringList* into = fit == RowFit::Locked  ? locked
                            : fit == RowFit::Unfit ? unfit
                                                   : (m_limits.has(name) ? absent : nullptr);
        if (into)
            *into << name;
        if (open.first >= 0)
            parts.append(open);
        open = {-1, -1};
    }
    if (open.first >= 0)
        parts.append(open);
    if (!split)
        parts = {Part{}};
    return parts;
}

bool RequestEngine::writeBitRange(const QString& first, const QString& last, int request,
                                  Part part) {
    if (m_stopRequest) {
        m_refusal = Refusal::Stopped;
        return false;
    }
    RegisterRange range;
    if (!resolve(first, last, &range))
        return false;
    const int lastRow = part.last < 0 ? int(range.rows.size()) - 1 : part.last;
    int start = -1;
    int end = -1;
    for (int k = std::max(part.first, 0); k <= lastRow && k < range.rows.size(); ++k) {
        if (range.registers[k] < 0)
            continue;
        if (start < 0)
            start = range.registers[k];
        end = range.registers[k];
    }
    if (part.first < 0 || start < 0) {
        m_refusal = Refusal::NotInMap;
        return false;
    }
    m_blockStart = start;
    m_blockCount = end - start + 1;
    bool accepted =
        m_master->defineBitBlockWrite(request, slave(), start, end - start + 1, WritePeriodMs);
    if (!accepted)
        m_refusal = Refusal::MasterRefused;
    for (int k = part.first; accepted && k <= lastRow; ++k) {
        const RegisterRow& row = m_map->row(range.rows[k]);
        // A row absent from the document keeps its position, so later bits stay in place.
        if (row.isSection() || !m_doc->contains(row.name2))
            continue;
        m_master->setBitBuffer(request, range.registers[k] - start,
                               m_doc->integer(row.name2) ? 1 : 0);
    }
    accepted = accepted && send(request, first == last ? first : QString());
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::writeRegisterDirect(int address, int value) {
    // Its result takes the path of any write: the current parameter is read back.
    const bool accepted =
        m_master->defineRegisterWrite(Request::Write, slave(), address, WritePeriodMs) &&
        m_master->setRegisterBuffer(Request::Write, 0, value & 0xFFFF) &&
        send(Request::Write, m_currentName);
    afterRangeRequest(accepted);
    return accepted;
}

bool RequestEngine::writeBitDirect(int address, int value) {
    const bool accepted =
        m_master->defineBitWrite(Request::Write, slave(), address, WritePeriodMs) &&
        m_master->setBitBuffer(Request::Write, 0, value) && send(Request::Write, m_currentName);
    afterRangeRequest(accepted);
    return accepted;
}

// ---- storing received blocks ----

void RequestEngine::storeRegisterValue(int rowPos, const RegisterRange& range, int k, int request,
                                       SchemaDocument* into, int* skipNext) {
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
    SchemaDocument* doc = into ? into : m_doc;
    if (!doc->contains(row.name2))
        return;
    if (row.name2 == QLatin1String("AIN_AutoZS")) {
        const int raw = word & 0xFFFF;
        doc->setInteger(row.name2, raw);
        static const char* const inputs[] = {"AIN_VIN1_AutoZS", "AIN_VIN2_AutoZS",
                                             "AIN_CIN1_AutoZS", "AIN_CIN2_AutoZS"};
        for (int bit = 0; bit < 4; ++bit)
            doc->setInteger(QLatin1String(inputs[bit]), (raw >> bit) & 1);
    } else if (isHistoryCode(row.name2)) {
        doc->setValue(row.name2, tripCodeText(static_cast<qint16>(word)));
    } else {
        doc->setNumber(row.name2, value);
    }
    if (!into)
        emit valueStored(row.name2);
}

void RequestEngine::storeRegisterRange(const QString& first, const QString& last, int request,
                                       SchemaDocument* into) {
    RegisterRange range;
    if (!m_map->range(first, last, &range))
        return;
    for (int k = 0; k < range.rows.size(); ++k) {
        if (m_map->row(range.rows[k]).isSection())
            continue;
        int skip = 0;
        storeRegisterValue(range.rows[k], range, k, request, into, &skip);
        k += skip;
    }
    if (request == Request::Read && !into)
        storeRead(first);
}

void RequestEngine::storeBitRange(const QString& first, const QString& last, int request,
                                  SchemaDocument* into) {
    RegisterRange range;
    if (!m_map->range(first, last, &range))
        return;
    for (int k = 0; k < range.rows.size(); ++k) {
        const RegisterRow& row = m_map->row(range.rows[k]);
        SchemaDocument* doc = into ? into : m_doc;
        if (row.isSection() || !doc->contains(row.name2))
            continue;
        doc->setInteger(row.name2, m_master->bitBuffer(request, range.registers[k] - range.start));
        if (!into)
            emit valueStored(row.name2);
    }
    if (request == Request::Read && !into)
        storeRead(first);
}

void RequestEngine::storeRead(const QString& name) {
    if (m_parameters)
        m_parameters->takeReadBack(name);
}

// ---- results ----

void RequestEngine::onResultOk(int request) {
    m_rxError = false;
    emit rxPulse();
    m_errorCount = 0;
    const SentRequest sent = takeDelivered(request);

    if (request == Request::Write || request == Request::BitWrite) {
        writeAnswered(sent);
    } else if (request == Request::Read) {
        readAnswered(sent);
    } else if (Request::isCommandBit(request)) {
        m_busy.clear(BusyMark::WritePending);
        emit statusLineRequested();
    } else if (const auto it = m_handlers.constFind(request); it != m_handlers.constEnd()) {
        (*it)(request);
    }

    // The polled requests wait while others are on the line.
    if (m_busy.has(BusyMark::Monitoring))
        m_master->startPolling(Request::Monitoring);
    if (m_busy.has(BusyMark::OscilloscopeActive))
        m_master->startPolling(Request::Oscilloscope);
}

void RequestEngine::writeAnswered(const SentRequest& sent) {
    if (sent.chain && m_writeHook && m_writeHook(sent.request))
        return; // the edited-list write took it
    m_busy.clear(BusyMark::WritePending);
    m_busy.clear(BusyMark::CyclogramStep);
    // What the drive made of the value is read back, unless the oscilloscope needs the line.
    if (!m_busy.has(BusyMark::OscilloscopeActive) && !sent.name.isEmpty())
        readParameter(sent.name);
}

void RequestEngine::readAnswered(const SentRequest& sent) {
    m_busy.clear(BusyMark::ReadPending);
    // A value written after this read was sent is newer than what the drive answered; its
    // own read-back follows the write.
    if (writeOutstanding(sent.name)) {
        if (sent.chain && m_readHook)
            m_readHook(sent.request);
        return;
    }
    if (const RegisterRow* row = m_map->findRow(sent.name)) {
        if (row->isBit)
            storeBitRange(sent.name, sent.name, Request::Read);
        else
            storeRegisterRange(sent.name, sent.name, Request::Read);
        if (m_parameters)
            m_parameters->setEdited(sent.name, false);
    }
    if (sent.chain && m_readHook)
        m_readHook(sent.request);
}

void RequestEngine::finalFailureCleanup() {
    m_busy.clearAll();
    // The next request gets its own ten tries.
    m_errorCount = 0;
    emit activityDropped();
}

namespace {

// The drive refuses the function or the address: retrying cannot help.
bool isRefusal(int error) {
    return error == ModbusPdu::IllegalFunction || error == ModbusPdu::IllegalDataAddress;
}

const QString& refusalText(int error) {
    return error == ModbusPdu::IllegalDataAddress ? error2Text : error1Text;
}

// No answer or only garbage: the link is dropped.
bool isDeadLine(int error) {
    return error == ModbusMaster::ErrorNoAnswer || error == ModbusMaster::ErrorCorrupted;
}

// What a request that failed for good tells the user.
QString failureText(int error) {
    switch (error) {
    case ModbusMaster::ErrorNoAnswer:
        return QStringLiteral("Не удалось установить связь с устройством!");
    case ModbusMaster::ErrorCorrupted:
        return tooManyPacketsText;
    case ModbusPdu::ParameterUnavailable:
        return QStringLiteral("Параметр временно недоступен!\rВозможно не установлен флаг "
                              "управления по сети или установлен флаг \"Снятие "
                              "блокировки\" (разрешена модуляция)\r") +
               resultErrorText(error);
    case ModbusPdu::ParameterReadOnly:
        return QStringLiteral("Параметр доступен только для чтения!\r") + resultErrorText(error);
    default:
        return resultErrorText(error);
    }
}

// What a polled request that failed for good tells the user. Several drives may share the
// line, each polled by its own window: the silent one is named.
QString pollFailureText(int error, const QString& schema, int slave) {
    switch (error) {
    case ModbusMaster::ErrorNoAnswer:
        return RequestEngine::timeoutText(schema, slave);
    case ModbusMaster::ErrorCorrupted:
        return tooManyPacketsText;
    default:
        return resultErrorText(error);
    }
}

} // namespace

QString RequestEngine::timeoutText(const QString& schema, int slave) {
    const QString drive =
        schema.isEmpty() ? QStringLiteral("Адрес ПЧ: %1.").arg(slave)
                         : QStringLiteral("Схема \"%1\", адрес ПЧ: %2.").arg(schema).arg(slave);
    return QStringLiteral("Связь с устройством отсутствует (таймаут)!\r") + drive;
}

QString RequestEngine::errorText(int error) {
    return isRefusal(error) ? refusalText(error) : failureText(error);
}

bool RequestEngine::isRefusalError(int error) {
    return isRefusal(error);
}

void RequestEngine::refused(int error) {
    // Retrying cannot help, so whatever was running ends here, polled or not: a chain closes
    // its progress, the busy marks go, and the commands are given back before the user reads
    // why.
    m_stopRequest = false;
    finalFailureCleanup();
    emit closeProgressRequested();
    emit requestRefused();
    messages().error(refusalText(error));
}

void RequestEngine::onResultError(int request, int error) {
    m_rxError = true;
    emit rxPulse();
    emit resultFailed(request);
    if (Request::isPolled(request))
        pollFailed(request, error);
    else
        requestFailed(request, error);
}

void RequestEngine::pollFailed(int request, int error) {
    if (isRefusal(error)) {
        m_master->stopPolling(request);
        refused(error);
        return;
    }
    ++m_errorCount;
    if (m_errorCount < MaxTries) {
        // Issued again by its owner, who knows what to ask for now.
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
    // Asked before the link is dropped, while the line can still say why it went.
    const QString lost = error == ModbusMaster::ErrorNoAnswer
                             ? TcpFailureText::lostTextOf(*m_master, m_online)
                             : QString();
    finalFailureCleanup();
    if (isDeadLine(error))
        emit disconnectRequested();
    messages().error(lost.isEmpty()
                         ? pollFailureText(error,
                                           m_doc ? m_doc->value(QStringLiteral("Name")) : QString(),
                                           m_slave)
                         : lost);
}

void RequestEngine::requestFailed(int request, int error) {
    SentRequest sent = takeDelivered(request);
    if (isRefusal(error)) {
        refused(error);
        return;
    }
    if (sent.chain && m_stopRequest && m_chainStopHook) {
        // "Прервать передачу" was pressed while the line failed: no more tries.
        m_errorCount = 0;
        m_chainStopHook();
        return;
    }
    ++m_errorCount;
    if (m_errorCount < MaxTries) {
        // The very request that failed, with its own data, not whatever its number holds now.
        const bool accepted = m_master->repeatDelivered();
        afterRangeRequest(accepted);
        if (accepted) {
            ++sent.tries;
            m_sent.insert(m_master->deliveringId(), sent);
            return;
        }
        // The port is gone: nothing can be repeated, so this is the final failure.
        error = ModbusMaster::ErrorNoAnswer;
    }
    // A TCP connection that went names where and why, asked before the link is dropped.
    const QString lost = error == ModbusMaster::ErrorNoAnswer
                             ? TcpFailureText::lostTextOf(*m_master, m_online)
                             : QString();
    finalFailureCleanup();
    // A dead line is dropped before the chain ends, so the chain's end neither gives the
    // transfer commands back nor sends edits held for it.
    if (isDeadLine(error))
        emit disconnectRequested();
    emit closeProgressRequested();
    messages().error(lost.isEmpty() ? failureText(error) : lost);
}
