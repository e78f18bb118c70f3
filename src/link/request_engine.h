#pragma once

#include "link/busy_set.h"
#include "link/link_commands.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class ModbusMaster;
class RegisterMap;
class SchemaDocument;
class SchemaEditor;
struct RegisterRange;

// The request engine of one schema window: single parameters by name, command bits and block
// ranges between the document and the drive; the router of the master's results; the retry
// and error policy; the busy set.
class RequestEngine : public QObject {
    Q_OBJECT
public:
    RequestEngine(ModbusMaster* master, const RegisterMap* map, SchemaDocument* document,
                  int schemaType, QObject* parent = nullptr);

    // The parameter editor whose rows follow values read back from the drive (may be null).
    void setEditor(SchemaEditor* editor) { m_editor = editor; }
    void setAccessLevel(int level) { m_accessLevel = level; }
    int accessLevel() const { return m_accessLevel; }

    ModbusMaster* master() const { return m_master; }
    const RegisterMap* registerMap() const { return m_map; }
    SchemaDocument* document() const { return m_doc; }
    int schemaType() const { return m_schemaType; }

    BusySet& busy() { return m_busy; }
    const BusySet& busy() const { return m_busy; }
    LinkCommands& commands() { return m_commands; }
    const LinkCommands& commands() const { return m_commands; }
    void notifyCommandsChanged() { emit commandsChanged(); }

    // Single values by name. Each returns whether a request went out; a caller waiting for a
    // result (a chain) moves on by itself when nothing was sent.
    bool writeParameter(const QString& name);
    bool writeBit(const QString& name, int value);
    bool readParameter(const QString& name);

    // Block requests. False, after the "not found" message, when a name is missing.
    bool readRegisterRange(const QString& first, const QString& last, int request);
    bool readBitRange(const QString& first, const QString& last, int request);
    bool writeRegisterRange(const QString& first, const QString& last, int request);
    bool writeBitRange(const QString& first, const QString& last, int request);
    // After a successful block read: the received values into the document.
    void storeRegisterRange(const QString& first, const QString& last, int request);
    void storeBitRange(const QString& first, const QString& last, int request);

    // Register and bit writes of the direct address dialog (request 3).
    bool writeRegisterDirect(int address, int value);
    bool writeBitDirect(int address, int value);

    // Result handlers of the owners of request numbers (monitoring, status line,
    // identification, chains, oscilloscope). One handler per number.
    using Handler = std::function<void(int request)>;
    void setResultHandler(int request, Handler handler);
    // The edited-list write takes the results of requests 3 and 30 while it runs, the list
    // receive those of request 4; a hook returns true when it took the result.
    void setWriteResultHook(std::function<bool(int request)> hook) {
        m_writeHook = std::move(hook);
    }
    void setReadResultHook(std::function<bool(int request)> hook) { m_readHook = std::move(hook); }
    // How a polled request (1 or 51) is issued again after a failure below the limit.
    void setPollRetry(int request, std::function<void()> retry);

    // Per-window state read by the link, the chains and the live operations.
    QString currentName() const { return m_currentName; }
    int blockStart() const { return m_blockStart; }
    int blockCount() const { return m_blockCount; }
    int errorCount() const { return m_errorCount; }
    void resetErrorCount() { m_errorCount = 0; }
    bool stopRequested() const { return m_stopRequest; }
    void setStopRequest(bool on) { m_stopRequest = on; }
    bool driveUnblocked() const { return m_driveUnblocked; }
    void setDriveUnblocked(bool on) { m_driveUnblocked = on; }
    bool referenceEnabled() const { return m_referenceEnabled; }
    void setReferenceEnabled(bool on) { m_referenceEnabled = on; }
    bool txRefused() const { return m_txRefused; }
    void setTxRefused(bool on) { m_txRefused = on; }
    bool rxError() const { return m_rxError; }

    // "Параметры ПЧ в схему" and, above the basic level, "Параметры схемы в ПЧ" and
    // "Записать изменения в ПЧ".
    void reenableTransferCommands();
    // Clears the stop request and disables "Прервать передачу".
    void endTransferCommands();

    // Slave address and refresh period of the process-wide connection settings.
    static int slave();
    static int refreshPeriod();

    // The master's events.
    void onResultOk(int request);
    void onResultError(int request, int error);

signals:
    void txPulse();
    void rxPulse();
    // Time-outs and corrupted answers drop the link; emitted before the message is shown.
    void disconnectRequested();
    void closeProgressRequested();
    // A command bit was written: the status line is read again.
    void statusLineRequested();
    void commandsChanged();
    // A value stored from the drive into the document under this name.
    void valueStored(const QString& name);

private:
    bool resolve(const QString& first, const QString& last, RegisterRange* range);
    void afterRangeRequest(bool accepted);
    void storeRead(const QString& name);
    void storeRegisterValue(int row, const RegisterRange& range, int index, int request,
                            int* skipNext);
    void finalFailureCleanup();

    ModbusMaster* m_master;
    const RegisterMap* m_map;
    SchemaDocument* m_doc;
    SchemaEditor* m_editor = nullptr;
    int m_schemaType;
    int m_accessLevel = 0;

    BusySet m_busy;
    LinkCommands m_commands;
    QHash<int, Handler> m_handlers;
    QHash<int, std::function<void()>> m_pollRetry;
    std::function<bool(int)> m_writeHook;
    std::function<bool(int)> m_readHook;

    QString m_currentName;
    int m_blockStart = 0;
    int m_blockCount = 0;
    int m_errorCount = 0;
    bool m_stopRequest = false;
    bool m_driveUnblocked = false;
    bool m_referenceEnabled = false;
    bool m_txRefused = false;
    bool m_rxError = false;
};
