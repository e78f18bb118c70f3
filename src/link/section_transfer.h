#pragma once

#include "link/request_engine.h"
#include "link/transfer_tables.h"

#include <QObject>
#include <QStringList>
#include <functional>

class SchemaDocument;
class ParameterStore;

// The bulk commands of a schema window: "Параметры ПЧ в схему", "Параметры схемы в ПЧ",
// "Записать изменения в ПЧ" and "Прервать передачу". A chain has one request in flight; each
// of its own results starts the next step at once. A command started while a chain runs is
// ignored, and every ending of a chain (its end, Stop, a refused send, a failed request, the
// link dropping) closes the progress (a window in the app shows it from the signals below), brings
// the views up to date after a receive and gives the commands back.
class SectionTransfer : public QObject {
    Q_OBJECT
public:
    SectionTransfer(RequestEngine* engine, QObject* parent = nullptr);

    void setParameters(ParameterStore* parameters) { m_parameters = parameters; }
    // How the parameter tree is brought up to date at the end of a receive; by default the
    // editor's own refresh. The window can put one in that also takes new display units.
    void setTreeRefresh(std::function<void()> refresh) { m_treeRefresh = std::move(refresh); }

    // The commands; compatibility selects the one-parameter-at-a-time variants.
    void receiveAll(bool compatibility);
    // What "Параметры ПЧ в схему" reads, read into a scratch copy of the document instead
    // (block by block, with the same progress window and Stop). The window's document, its
    // views, edited marks and modified flag stay untouched. Ends with scratchReadFinished.
    void receiveAllInto(SchemaDocument* scratch);
    void transmitAll(bool compatibility);
    void writeEdited();
    void stop();

    // Ends the running chain without a word of its own (the link dropped or a request failed
    // for good); the views and commands are brought up to date as at any end.
    void abandon();

    bool isRunning() const { return m_chain != Chain::None; }
    // Whether a chain's progress is being shown, and its line of text.
    bool progressShown() const { return m_progressShown; }
    QString progressText() const { return m_progressText; }

    // What the last "Параметры схемы в ПЧ" came to, kept after its end until the next command:
    // the sections written whole, the section it ended in (empty when it ran to its end), the
    // block or parameter it sent last, and the values it refused to send.
    QStringList sectionsWritten() const { return m_sectionsWritten; }
    QString sectionEndedIn() const { return m_chain == Chain::None ? m_endedIn : m_section; }
    QString lastSent() const { return m_lastSent; }
    // Whether a part of the section it ended in had been written.
    bool endedInPartlyWritten() const { return m_endedPartly; }
    QStringList refusedValues() const { return m_refused; }
    // The sections "Параметры схемы в ПЧ" writes for the type, in order.
    static QStringList transmitSectionNames(SchemaType schemaType);

signals:
    // The progress to show: a line of text and how far the chain has come. The text is shown
    // at once, so the user sees it before the next request goes out.
    void progressChanged(const QString& text, int done, int total);
    // The chain ended: the progress goes away.
    void progressClosed();
    // A bulk command starts: the cyclogram stops and the transfer commands give way to
    // "Прервать передачу".
    void bulkCommandStarted();
    // "Прервать передачу": the chain ends at its next step.
    void stopRequested();
    // The diagram must be brought up to date from the document.
    void diagramRefreshRequested();
    // Values arrived from the drive: the schema is modified.
    void documentModified();
    // Every ending of a chain, after its own signals.
    void finished();
    // The end of receiveAllInto: complete is false after Stop, a refused or failed request or
    // the link dropping; the scratch document then holds only what arrived before.
    void scratchReadFinished(bool complete);

private:
    enum class Chain { None, ReceiveAll, TransmitAll, ListWrite, ListReceive };

    void commonStart();
    bool sendBlock(const TransferTables::Block& block, int request, bool receive);
    // A block to transmit: the parts of it whose values can be sent; false when
    // none can (its values are named at the end).
    bool planTransmitBlock(const TransferTables::Block& block);
    bool sendPart(const TransferTables::Block& block, int request);
    using Part = RequestEngine::Part;
    // Marks and names what was left out at the end of a write.
    void reportLeftOut();
    void storeBlock(const TransferTables::Block& block, int request);

    void receiveStep(int request);
    void advanceReceive();
    void finishReceive(bool stopped);

    void transmitStep(int request);
    void advanceTransmit();
    void finishTransmit();
    void stopTransmit();

    void startListWrite(const QStringList& names, bool partOfTransmit);
    void nextListWrite();
    void finishListWrite();

    void nextListReceive();

    void endUnsupported();
    // A send inside the chain that went nothing out: Stop, or the end of the chain with a
    // message naming what could not be sent.
    void endRefused(const QString& what);
    void endOnStop();
    void endChain();
    void noteSection(const QString& progress);
    // A transmit's block with a progress text of its own: a new section may begin.
    void enterTransmitSection(const QString& progress);
    void showProgress(const QString& text);
    void closeProgress();
    void countStep();
    void refreshViews();

    RequestEngine* m_engine;
    ParameterStore* m_parameters = nullptr;
    std::function<void()> m_treeRefresh;
    SchemaDocument* m_scratch = nullptr; // receiveAllInto's target while it runs
    bool m_progressShown = false;
    QString m_progressText;

    Chain m_chain = Chain::None;
    QVector<TransferTables::Block> m_blocks;
    int m_index = 0; // step counter within the sections or the current set
    int m_set = 0;   // 0 while the sections before the sets run
    bool m_chainFinished = true;

    QStringList m_list;
    int m_listIndex = 0;
    bool m_listWriteRunning = false;
    bool m_listPartOfTransmit = false;
    bool m_listReceiveRunning = false;
    // The one-at-a-time list stops where the block chain meets a section the type lacks.
    bool m_listUnsupported = false;

    int m_stepsDone = 0;
    int m_stepsTotal = 0;
    QString m_section;            // the section being transferred, for messages
    QStringList m_notWritten;     // list entries skipped: locked while the drive runs
    QStringList m_lockedInBlocks; // block values skipped for the same reason
    QStringList m_notSent;        // values that do not fit their register or limits
    QStringList m_notInFile;      // parameters of the type the document lacks
    QStringList m_sectionsWritten;
    QString m_endedIn;
    bool m_sectionTouched = false; // a write of the current section was answered
    bool m_endedPartly = false;
    QString m_lastSent;
    QStringList m_refused;
    QVector<RequestEngine::Part> m_parts; // of the register block being transmitted
    int m_partIndex = 0;
};
