#pragma once

#include "core/access_grant.h"
#include "core/schema_types.h"
#include "core/template_limits.h"
#include "link/busy_set.h"
#include "link/drive_state.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class ModbusMaster;
class RegisterMap;
class SchemaDocument;
class ParameterStore;
struct RegisterRange;

// Rows first..last of a register block, as positions in its RegisterRange::rows.
struct BlockPart {
    int first = 0;
    int last = -1; // -1: to the end of the block
};

// The request engine of one schema window: single parameters by name, command bits and block
// ranges between the document and the drive; the router of the master's results; the retry
// and error policy; the busy set.
//
// Every request the engine sends is remembered under the master's send number with the name
// it reads or writes and who sent it (a chain or not). Its result is handled with that name,
// whatever other requests went out under the same number meanwhile; a failed request is
// repeated as it was sent; a chain's hooks see only the chain's own results.
class RequestEngine : public QObject {
    Q_OBJECT
public:
    RequestEngine(ModbusMaster* master, const RegisterMap* map, SchemaDocument* document,
                  SchemaType schemaType, QObject* parent = nullptr);

    // The parameters whose rows follow values read back from the drive and whose edited marks
    // the engine keeps (may be null).
    void setParameters(ParameterStore* parameters) { m_parameters = parameters; }
    // The program's grant (not owned, outlives the engine), or a level of the engine's own when
    // it works on its own.
    void shareAccess(const AccessGrant* grant) { m_sharedAccess = grant; }
    void setAccessLevel(AccessLevel level) { m_ownAccess.setLevel(level); }
    AccessLevel accessLevel() const {
        return m_sharedAccess ? m_sharedAccess->level() : m_ownAccess.level();
    }

    // What the schema's template allows its values to be; a value outside it is not sent.
    void setTemplateLimits(const TemplateLimits& limits) { m_limits = limits; }
    const TemplateLimits& templateLimits() const { return m_limits; }

    ModbusMaster* master() const { return m_master; }
    const RegisterMap* registerMap() const { return m_map; }
    SchemaDocument* document() const { return m_doc; }
    SchemaType schemaType() const { return m_schemaType; }

    BusySet& busy() { return m_busy; }
    const BusySet& busy() const { return m_busy; }

    // Why the last by-name or block request sent nothing.
    // Unfit: a value that does not fit its register or lies outside its row's limits.
    enum class Refusal { None, NotInMap, Locked, Busy, MasterRefused, Stopped, Unfit };
    Refusal lastRefusal() const { return m_refusal; }
    // What was unfit about the value of the last refused write.
    QString lastRefusalText() const { return m_refusalText; }

    // Where a write goes among the requests waiting for the line. Latest: a write of the same
    // name still waiting is withdrawn, so that only the newest value waits (a profile step
    // that falls due before the previous one went out). First: the same, and the write goes
    // ahead of everything queued (a reference of 0 at a stop).
    enum class WriteOrder { Queued, Latest, First };

    // Single values by name. Each returns whether a request went out; a caller waiting for a
    // result (a chain) moves on by itself when nothing was sent. A value that cannot be sent
    // is refused with a message, except inside a chain, which names it at its end.
    bool writeParameter(const QString& name, WriteOrder order = WriteOrder::Queued);
    // The message of a polled request that found the drive silent: the schema's name (may be
    // empty) and the drive's address say which of the drives on a line it was.
    static QString timeoutText(const QString& schema, int slave);
    // A user's edit to be written: at once, or, while a chain runs, once it has ended (so the
    // chain keeps its one request in flight). A held edit keeps the value the user gave, even
    // if a receive brought another one meanwhile. Edits still held when the link drops get
    // the edited mark, so "Записать изменения в ПЧ" can send them later.
    void writeParameterWhenFree(const QString& name);
    QStringList heldWrites() const;
    bool writeBit(const QString& name, int value);
    bool readParameter(const QString& name);

    // Block requests. False, after the "not found" message, when a name is missing.
    bool readRegisterRange(const QString& first, const QString& last, int request);
    bool readBitRange(const QString& first, const QString& last, int request);
    // A block write sends every register of the block, or, with a part, the rows first..last
    // of the block's RegisterRange::rows (a pair's low row goes with its high row). It sends
    // nothing when a value in it cannot be sent (Refusal::Unfit).
    using Part = BlockPart;
    bool writeRegisterRange(const QString& first, const QString& last, int request, Part part = {});
    // The parts of a register or bit block whose values can all be sent, in order, and the
    // names of the values that cannot: into *unfit those the drive could not hold, into
    // *locked those that may change only while the drive is blocked, while it is not, into
    // *absent the parameters of the schema's type the document lacks. No part covers a row the
    // document lacks, so the drive keeps its own value there. A block that can be sent whole
    // (or that does not resolve, which the write then reports) is one part {0, -1}.
    QVector<Part> sendableParts(const QString& first, const QString& last, QStringList* unfit,
                                QStringList* locked, QStringList* absent);
    bool writeBitRange(const QString& first, const QString& last, int request, Part part = {});
    // After a successful block read: the received values into the document, or into `into`
    // (a scratch copy the window's document and views know nothing of) when it is given.
    void storeRegisterRange(const QString& first, const QString& last, int request,
                            SchemaDocument* into = nullptr);
    void storeBitRange(const QString& first, const QString& last, int request,
                       SchemaDocument* into = nullptr);

    // Register and bit writes of the direct address dialog (request 3).
    bool writeRegisterDirect(int address, int value);
    bool writeBitDirect(int address, int value);

    // Result handlers of the owners of request numbers (monitoring, status line,
    // identification, chains, oscilloscope). One handler per number.
    using Handler = std::function<void(int request)>;
    void setResultHandler(int request, const Handler& handler);
    // The edited-list write takes the results of requests 3 and 30 while it runs, the list
    // receive those of request 4; a hook returns true when it took the result.
    void setWriteResultHook(std::function<bool(int request)> hook) {
        m_writeHook = std::move(hook);
    }
    void setReadResultHook(std::function<bool(int request)> hook) { m_readHook = std::move(hook); }
    // A chain's request failed while Stop was pending: the chain ends as Stop ends it, without
    // the request being repeated.
    void setChainStopHook(std::function<void()> hook) { m_chainStopHook = std::move(hook); }

    // Set by the transfer chains around their own sends, and while a chain runs at all.
    class ChainSend {
    public:
        explicit ChainSend(RequestEngine* engine) : m_engine(engine) {
            m_engine->m_chainSend = true;
        }
        ~ChainSend() { m_engine->m_chainSend = false; }
        ChainSend(const ChainSend&) = delete;
        ChainSend& operator=(const ChainSend&) = delete;

    private:
        RequestEngine* m_engine;
    };
    void setChainRunning(bool running);
    bool chainRunning() const { return m_chainRunning; }
    // Drops what is known of requests sent on a link that has gone (and edits held for it).
    void forgetRequests();
    // How a polled request (1 or 51) is issued again after a failure below the limit.
    void setPollRetry(int request, const std::function<void()>& retry);

    // Per-window state read by the link, the chains and the live operations.
    QString currentName() const { return m_currentName; }
    int blockStart() const { return m_blockStart; }
    int blockCount() const { return m_blockCount; }
    int errorCount() const { return m_errorCount; }
    void resetErrorCount() { m_errorCount = 0; }
    bool stopRequested() const { return m_stopRequest; }
    void setStopRequest(bool on) { m_stopRequest = on; }
    // The drive's command bits as the status line and the control panel know them.
    DriveState& driveState() { return m_driveState; }
    const DriveState& driveState() const { return m_driveState; }
    bool txRefused() const { return m_txRefused; }
    void setTxRefused(bool on) { m_txRefused = on; }
    bool rxError() const { return m_rxError; }

    // The drive is identified; transfer commands are enabled only then. Only here: the link's
    // state and its windows' commands follow this.
    void setOnline(bool online) {
        if (m_online == online)
            return;
        m_online = online;
        emit onlineChanged(online);
    }
    bool isOnline() const { return m_online; }

    // The slave address this link talks to: taken from the window's connection settings at
    // Connect and kept until Disconnect, whatever the dialog stores meanwhile.
    int slave() const { return m_slave; }
    void setSlave(int slave) { m_slave = slave; }
    // The period (ms) given with every read request and used for polling; the window's link
    // keeps it at its connection settings' refresh period.
    int refreshPeriod() const { return m_refreshPeriod; }
    void setRefreshPeriod(int ms) { m_refreshPeriod = ms; }

    // What a request that failed for good with this error (an exception code of the drive or
    // a master error) tells the user, as the window shows it.
    static QString errorText(int error);
    // Exceptions 1 and 2: the drive refuses the function or address, a repeat cannot help.
    static bool isRefusalError(int error);

    // The master's events.
    void onResultOk(int request);
    void onResultError(int request, int error);

signals:
    void onlineChanged(bool online);
    void txPulse();
    void rxPulse();
    // Time-outs and corrupted answers drop the link; emitted before the message is shown.
    void disconnectRequested();
    void closeProgressRequested();
    // A command bit was written: the status line is read again.
    void statusLineRequested();
    // A request failed for good or was refused: every busy mark was dropped, so whatever
    // runs on its own (monitoring, the oscilloscope) has stopped polling and must say so.
    void activityDropped();
    // The drive refused a request with exception 1 or 2 (function or address unknown to it):
    // everything running was dropped and the transfers may be started again.
    void requestRefused();
    // A value stored from the drive into the document under this name.
    void valueStored(const QString& name);
    // A try of this request failed (no answer, a bad answer or an exception); it may still be
    // repeated. What it reads is, for now, not current.
    void resultFailed(int request);

private:
    // What the engine knows of one sent request.
    struct SentRequest {
        int request = 0;
        QString name;       // the parameter a by-name request reads or writes
        bool chain = false; // sent by a running chain
        int tries = 1;
    };

    bool send(int request, const QString& name);
    // Why the value of row k of a block (with its low word, for a pair) cannot be sent; empty
    // when it can.
    QString refusalAt(const RegisterRange& range, int k) const;
    // Whether row k of a block can go out with it.
    enum class RowFit { Sendable, Absent, Locked, Unfit };
    RowFit rowFit(const RegisterRange& range, int k) const;
    // Each value row of the block (by position; a pair by its high row) with its fit.
    QVector<QPair<int, RowFit>> rowFits(const RegisterRange& range) const;
    // Withdraws the writes of this name that still wait for the line.
    void withdrawWaitingWrites(const QString& name);
    SentRequest takeDelivered(int request);
    // A write of this name has been sent and not yet answered.
    bool writeOutstanding(const QString& name) const;
    void flushHeldWrites();
    bool resolve(const QString& first, const QString& last, RegisterRange* range);
    void afterRangeRequest(bool accepted);
    void storeRead(const QString& name);
    void storeRegisterValue(int row, const RegisterRange& range, int index, int request,
                            SchemaDocument* into, int* skipNext);
    void writeAnswered(const SentRequest& sent);
    void readAnswered(const SentRequest& sent);
    void pollFailed(int request, int error);
    void requestFailed(int request, int error);
    void finalFailureCleanup();
    // Exception 1 or 2, whichever request it answered.
    void refused(int error);

    ModbusMaster* m_master;
    const RegisterMap* m_map;
    SchemaDocument* m_doc;
    ParameterStore* m_parameters = nullptr;
    SchemaType m_schemaType;
    TemplateLimits m_limits;
    const AccessGrant* m_sharedAccess = nullptr;
    AccessGrant m_ownAccess;

    BusySet m_busy;
    DriveState m_driveState;
    QHash<int, Handler> m_handlers;
    QHash<int, std::function<void()>> m_pollRetry;
    std::function<bool(int)> m_writeHook;
    std::function<bool(int)> m_readHook;
    std::function<void()> m_chainStopHook;
    QHash<quint64, SentRequest> m_sent;
    struct HeldWrite {
        QString name;
        QString value;
    };
    QVector<HeldWrite> m_heldWrites;
    bool m_chainSend = false;
    bool m_chainRunning = false;
    bool m_online = false;
    int m_slave = 1;
    int m_refreshPeriod = 1000;
    Refusal m_refusal = Refusal::None;
    QString m_refusalText;
    WriteOrder m_order = WriteOrder::Queued; // of the write being sent

    QString m_currentName;
    int m_blockStart = 0;
    int m_blockCount = 0;
    int m_errorCount = 0;
    bool m_stopRequest = false;
    bool m_txRefused = false;
    bool m_rxError = false;
};
