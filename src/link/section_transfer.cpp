#include "section_transfer.h"

#include "core/message_sink.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/busy_set.h"
#include "link/request_engine.h"
#include "link/request_numbers.h"
#include "link/send_check.h"
#include "link/transfer_names.h"
#include "params/parameter_store.h"

using TransferTables::Block;
using TransferTables::Kind;

namespace {
const QString updatingText = QStringLiteral("Обновление данных схемы");
const QString unsupportedText =
    QStringLiteral("Передача прервана: для схемы этого типа раздел \"Специальные режимы\" не "
                   "определён.");

QString refusedSectionText(const QString& section) {
    return QStringLiteral("Передача прервана: раздел \"%1\" не может быть передан.").arg(section);
}

QString refusedParameterText(const QString& name) {
    return QStringLiteral("Передача прервана: параметр \"%1\" не может быть передан.").arg(name);
}

QString notWrittenText(const QStringList& names) {
    return QStringLiteral("Параметры не записаны в ПЧ (изменяются только при заблокированном "
                          "ПЧ):\r") +
           names.join(QStringLiteral(", "));
}

// The section a progress text names ("Запись раздела: Fieldbus" names "Fieldbus").
QString sectionOf(const QString& progress) {
    const int colon = progress.indexOf(QLatin1String(": "));
    return colon >= 0 ? progress.mid(colon + 2) : progress;
}

int blockCount(SchemaType schemaType, bool receive) {
    return int(receive ? TransferNames::receiveBlocks(schemaType).size()
                       : TransferNames::transmitBlocks(schemaType).size());
}
} // namespace

SectionTransfer::SectionTransfer(RequestEngine* engine, QObject* parent)
    : QObject(parent), m_engine(engine) {
    m_engine->setResultHandler(Request::ReceiveAll, [this](int r) { receiveStep(r); });
    m_engine->setResultHandler(Request::TransmitAll, [this](int r) { transmitStep(r); });
    for (int set = 0; set < 4; ++set) {
        m_engine->setResultHandler(Request::ReceiveSet1 + set, [this](int r) { receiveStep(r); });
        m_engine->setResultHandler(Request::TransmitSet1 + set, [this](int r) {
            if (!m_chainFinished)
                transmitStep(r);
        });
    }
    m_engine->setWriteResultHook([this](int) {
        if (!m_listWriteRunning)
            return false;
        m_engine->busy().clear(BusyMark::WritePending);
        m_sectionTouched = true;
        ++m_listIndex;
        countStep();
        nextListWrite();
        return true;
    });
    m_engine->setReadResultHook([this](int) {
        if (!m_listReceiveRunning)
            return false;
        ++m_listIndex;
        countStep();
        nextListReceive();
        return true;
    });
    m_engine->setChainStopHook([this] { endOnStop(); });
    connect(m_engine, &RequestEngine::closeProgressRequested, this, &SectionTransfer::abandon);
}

// ---- common ----

void SectionTransfer::commonStart() {
    m_list.clear();
    m_listIndex = 0;
    m_listWriteRunning = false;
    m_listReceiveRunning = false;
    m_listPartOfTransmit = false;
    m_listUnsupported = false;
    m_notWritten.clear();
    m_lockedInBlocks.clear();
    m_notSent.clear();
    m_notInFile.clear();
    m_parts.clear();
    m_partIndex = 0;
    m_section.clear();
    m_sectionsWritten.clear();
    m_endedIn.clear();
    m_lastSent.clear();
    m_refused.clear();
    m_sectionTouched = false;
    m_endedPartly = false;
    m_engine->setChainRunning(true);
    m_engine->setStopRequest(false);
    m_stepsDone = 0;
    emit bulkCommandStarted();
}

void SectionTransfer::showProgress(const QString& text) {
    m_progressShown = true;
    m_progressText = text;
    emit progressChanged(text, m_stepsDone, m_stepsTotal);
}

void SectionTransfer::closeProgress() {
    if (!m_progressShown)
        return;
    m_progressShown = false;
    m_progressText.clear();
    emit progressClosed();
}

void SectionTransfer::countStep() {
    ++m_stepsDone;
    if (m_progressShown)
        emit progressChanged(m_progressText, m_stepsDone, m_stepsTotal);
}

void SectionTransfer::refreshViews() {
    if (m_treeRefresh)
        m_treeRefresh();
    else if (m_parameters)
        m_parameters->showAll();
    emit diagramRefreshRequested();
}

bool SectionTransfer::sendBlock(const Block& block, int request, bool receive) {
    const RequestEngine::ChainSend chainSend(m_engine);
    if (block.kind == Kind::Bits) {
        return receive ? m_engine->readBitRange(block.first, block.last, request)
                       : m_engine->writeBitRange(block.first, block.last, request);
    }
    return receive ? m_engine->readRegisterRange(block.first, block.last, request)
                   : m_engine->writeRegisterRange(block.first, block.last, request);
}

bool SectionTransfer::planTransmitBlock(const Block& block) {
    m_parts = m_engine->sendableParts(block.first, block.last, &m_notSent, &m_lockedInBlocks,
                                      &m_notInFile);
    m_partIndex = 0;
    return !m_parts.isEmpty();
}

bool SectionTransfer::sendPart(const Block& block, int request) {
    const RequestEngine::ChainSend chainSend(m_engine);
    m_lastSent =
        block.first == block.last ? block.first : block.first + QStringLiteral(" … ") + block.last;
    const Part& part = m_parts[m_partIndex];
    return block.kind == Kind::Bits
               ? m_engine->writeBitRange(block.first, block.last, request, part)
               : m_engine->writeRegisterRange(block.first, block.last, request, part);
}

void SectionTransfer::reportLeftOut() {
    if (m_parameters) {
        for (const QString& name : std::as_const(m_notSent))
            m_parameters->setEdited(name, true);
    }
    if (!m_notSent.isEmpty())
        messages().warning(SendCheck::notSentText(m_notSent));
    m_refused += m_notSent;
    m_notSent.clear();
    if (!m_notInFile.isEmpty())
        messages().warning(SendCheck::notInFileText(m_notInFile));
    m_notInFile.clear();
}

void SectionTransfer::storeBlock(const Block& block, int request) {
    if (block.kind == Kind::Bits)
        m_engine->storeBitRange(block.first, block.last, request, m_scratch);
    else
        m_engine->storeRegisterRange(block.first, block.last, request, m_scratch);
}

void SectionTransfer::noteSection(const QString& progress) {
    m_section = sectionOf(progress);
}

void SectionTransfer::enterTransmitSection(const QString& progress) {
    const QString section = sectionOf(progress);
    if (section == m_section)
        return;
    // The section before has been written whole.
    if (!m_section.isEmpty() && !m_sectionsWritten.contains(m_section))
        m_sectionsWritten << m_section;
    m_sectionTouched = false;
    m_section = section;
}

QStringList SectionTransfer::transmitSectionNames(SchemaType schemaType) {
    QStringList names;
    QVector<Block> blocks = TransferTables::transmitSections(schemaType);
    for (int set = 1; set <= 4; ++set)
        blocks += TransferTables::transmitSet(schemaType, set);
    for (const Block& block : std::as_const(blocks)) {
        const QString section = sectionOf(block.progress);
        if (!block.progress.isEmpty() && !names.contains(section))
            names << section;
    }
    return names;
}

void SectionTransfer::endUnsupported() {
    // Nothing can be sent for this section; end the chain instead of leaving it hanging.
    endChain();
    messages().error(unsupportedText);
}

void SectionTransfer::endRefused(const QString& what) {
    if (m_engine->lastRefusal() == RequestEngine::Refusal::Stopped) {
        endOnStop();
        return;
    }
    // A block the master will not take (an address outside the protocol, a name the map
    // lacks) must not be skipped as if it had been transferred.
    endChain();
    messages().error(what);
}

void SectionTransfer::endOnStop() {
    if (m_chain == Chain::ReceiveAll || m_chain == Chain::ListReceive)
        finishReceive(true);
    else if (m_chain != Chain::None)
        stopTransmit();
}

void SectionTransfer::abandon() {
    endChain();
}

void SectionTransfer::endChain() {
    if (m_chain == Chain::None)
        return;
    const bool received = m_chain == Chain::ReceiveAll || m_chain == Chain::ListReceive;
    const bool scratch = m_scratch != nullptr;
    m_scratch = nullptr;
    m_endedIn = m_section;
    m_endedPartly = m_sectionTouched;
    m_refused += m_notSent;
    closeProgress();
    // Values already received are in the document: the views must show them.
    if (received && !scratch)
        refreshViews();
    m_engine->busy().clear(received ? BusyMark::SectionRead : BusyMark::BulkWrite);
    m_chain = Chain::None;
    m_chainFinished = true;
    m_list.clear();
    m_listIndex = 0;
    m_listWriteRunning = false;
    m_listReceiveRunning = false;
    m_listPartOfTransmit = false;
    m_engine->setStopRequest(false);
    m_engine->setChainRunning(false);
    if (scratch)
        emit scratchReadFinished(false);
    emit finished();
}

// ---- receive all ----

void SectionTransfer::receiveAllInto(SchemaDocument* scratch) {
    if (isRunning() || !scratch)
        return;
    m_scratch = scratch;
    receiveAll(false);
}

void SectionTransfer::receiveAll(bool compatibility) {
    if (isRunning())
        return;
    commonStart();
    if (compatibility) {
        const TransferNames::NameList list = TransferNames::receiveAll(
            *m_engine->registerMap(), *m_engine->document(), m_engine->schemaType());
        m_list = list.names;
        m_listUnsupported = list.unsupported;
        m_chain = Chain::ListReceive;
        m_stepsTotal = m_list.size();
        showProgress(QStringLiteral("Чтение параметров из списка"));
        m_listReceiveRunning = true;
        m_listIndex = 0;
        m_engine->busy().set(BusyMark::SectionRead);
        nextListReceive();
        return;
    }
    m_chain = Chain::ReceiveAll;
    m_engine->busy().set(BusyMark::SectionRead);
    m_set = 0;
    m_index = 0;
    m_blocks = TransferTables::receiveSections(m_engine->schemaType());
    m_stepsTotal = blockCount(m_engine->schemaType(), true);
    advanceReceive();
}

void SectionTransfer::receiveStep(int request) {
    if (m_chain != Chain::ReceiveAll || m_index >= m_blocks.size())
        return;
    storeBlock(m_blocks[m_index], request);
    ++m_index;
    countStep();
    advanceReceive();
}

void SectionTransfer::advanceReceive() {
    for (;;) {
        if (m_engine->stopRequested()) {
            finishReceive(true);
            return;
        }
        if (m_index >= m_blocks.size()) {
            if (m_set >= 4) {
                finishReceive(false);
                return;
            }
            ++m_set;
            m_index = 0;
            m_blocks = TransferTables::receiveSet(m_engine->schemaType(), m_set);
            continue;
        }
        const Block& block = m_blocks[m_index];
        if (block.kind == Kind::Unsupported) {
            endUnsupported();
            return;
        }
        if (!block.progress.isEmpty()) {
            showProgress(block.progress);
            noteSection(block.progress);
        }
        const int request = m_set == 0 ? Request::ReceiveAll : Request::ReceiveSet1 + m_set - 1;
        if (!sendBlock(block, request, true))
            endRefused(refusedSectionText(m_section));
        return;
    }
}

void SectionTransfer::finishReceive(bool stopped) {
    const bool scratch = m_scratch != nullptr;
    m_scratch = nullptr;
    if (!scratch) {
        showProgress(m_progressShown ? updatingText : updatingText + QString(12, QLatin1Char(' ')));
        refreshViews();
    }
    m_engine->busy().clear(BusyMark::SectionRead);
    m_index = 0;
    m_list.clear();
    m_listReceiveRunning = false;
    m_engine->setStopRequest(false);
    if (!stopped && !scratch && m_parameters)
        m_parameters->clearEdited();
    closeProgress();
    m_chain = Chain::None;
    m_engine->setChainRunning(false);
    if (scratch)
        emit scratchReadFinished(!stopped);
    else if (!stopped)
        emit documentModified();
    emit finished();
}

void SectionTransfer::nextListReceive() {
    for (;;) {
        if (m_engine->stopRequested()) {
            finishReceive(true);
            return;
        }
        if (m_listIndex >= m_list.size()) {
            if (m_listUnsupported)
                endUnsupported();
            else
                finishReceive(false);
            return;
        }
        const QString name = m_list[m_listIndex];
        showProgress(QStringLiteral("Чтение параметра: ") + name);
        const RequestEngine::ChainSend chainSend(m_engine);
        if (!m_engine->readParameter(name))
            endRefused(refusedParameterText(name));
        return;
    }
}

// ---- transmit all ----

void SectionTransfer::transmitAll(bool compatibility) {
    if (isRunning())
        return;
    commonStart();
    m_engine->busy().set(BusyMark::BulkWrite);
    m_chainFinished = false;
    if (compatibility) {
        const TransferNames::NameList list = TransferNames::transmitAll(
            *m_engine->registerMap(), *m_engine->document(), m_engine->schemaType());
        m_listUnsupported = list.unsupported;
        m_stepsTotal = list.names.size();
        startListWrite(list.names, false);
        return;
    }
    m_chain = Chain::TransmitAll;
    m_set = 0;
    m_index = 0;
    m_blocks = TransferTables::transmitSections(m_engine->schemaType());
    m_stepsTotal = blockCount(m_engine->schemaType(), false) + TransferTables::listL().size() - 1;
    advanceTransmit();
}

void SectionTransfer::transmitStep(int request) {
    if (m_chain != Chain::TransmitAll)
        return;
    m_sectionTouched = true;
    if (m_partIndex + 1 < m_parts.size() && !m_engine->stopRequested()) {
        // The rest of a block that was split around values that cannot be sent.
        ++m_partIndex;
        if (!sendPart(m_blocks[m_index], request))
            endRefused(refusedSectionText(m_section));
        return;
    }
    m_parts.clear();
    m_partIndex = 0;
    ++m_index;
    countStep();
    advanceTransmit();
}

void SectionTransfer::advanceTransmit() {
    for (;;) {
        if (m_engine->stopRequested()) {
            stopTransmit();
            return;
        }
        if (m_index >= m_blocks.size()) {
            if (m_set >= 4) {
                finishTransmit();
                return;
            }
            ++m_set;
            m_index = 0;
            m_blocks = TransferTables::transmitSet(m_engine->schemaType(), m_set);
            closeProgress(); // each set has a window of its own
            continue;
        }
        const Block& block = m_blocks[m_index];
        if (block.kind == Kind::Unsupported) {
            endUnsupported();
            return;
        }
        if (!block.progress.isEmpty()) {
            showProgress(block.progress);
            enterTransmitSection(block.progress);
        }
        if (block.kind == Kind::ListL) {
            startListWrite(TransferTables::listL(), true);
            return;
        }
        const int request = m_set == 0 ? Request::TransmitAll : Request::TransmitSet1 + m_set - 1;
        if (!planTransmitBlock(block)) {
            // Not one value of the block can be sent: it is named at the end.
            ++m_index;
            countStep();
            continue;
        }
        if (!sendPart(block, request))
            endRefused(refusedSectionText(m_section));
        return;
    }
}

void SectionTransfer::finishTransmit() {
    if (!m_section.isEmpty())
        m_sectionsWritten << m_section;
    m_section.clear();
    m_endedIn.clear();
    m_list.clear();
    const QStringList locked = m_notWritten + m_lockedInBlocks;
    if (m_parameters) {
        m_parameters->clearEdited();
        for (const QString& name : locked)
            m_parameters->setEdited(name, true);
    }
    if (!locked.isEmpty())
        messages().warning(notWrittenText(locked));
    m_lockedInBlocks.clear();
    reportLeftOut();
    m_engine->busy().clear(BusyMark::BulkWrite);
    m_engine->setStopRequest(false);
    closeProgress();
    m_chain = Chain::None;
    m_chainFinished = true;
    m_engine->setChainRunning(false);
    emit finished();
}

void SectionTransfer::stopTransmit() {
    m_endedIn = m_section;
    m_endedPartly = m_sectionTouched;
    m_refused += m_notSent;
    closeProgress();
    m_engine->busy().clear(BusyMark::BulkWrite);
    m_list.clear();
    m_listIndex = 0;
    m_listWriteRunning = false;
    m_listPartOfTransmit = false;
    m_chainFinished = true;
    m_chain = Chain::None;
    m_engine->setStopRequest(false);
    m_engine->setChainRunning(false);
    emit finished();
}

// ---- the write name list ----

void SectionTransfer::writeEdited() {
    if (isRunning())
        return;
    commonStart();
    const QStringList names = m_parameters ? m_parameters->editedNames() : QStringList();
    m_stepsTotal = names.size();
    showProgress(QStringLiteral("Запись измененных параметров"));
    startListWrite(names, false);
}

void SectionTransfer::startListWrite(const QStringList& names, bool partOfTransmit) {
    if (!partOfTransmit)
        m_chain = Chain::ListWrite;
    m_list = names;
    m_listIndex = 0;
    m_listWriteRunning = true;
    m_listPartOfTransmit = partOfTransmit;
    nextListWrite();
}

void SectionTransfer::nextListWrite() {
    for (;;) {
        if (m_engine->stopRequested()) {
            stopTransmit();
            return;
        }
        if (m_listIndex >= m_list.size()) {
            finishListWrite();
            return;
        }
        const QString name = m_list[m_listIndex];
        showProgress(QStringLiteral("Запись параметра: ") + name);
        m_lastSent = name;
        bool sent = false;
        {
            const RequestEngine::ChainSend chainSend(m_engine);
            sent = m_engine->writeParameter(name);
        }
        if (sent)
            return;
        const RequestEngine::Refusal why = m_engine->lastRefusal();
        if (why != RequestEngine::Refusal::Locked && why != RequestEngine::Refusal::NotInMap &&
            why != RequestEngine::Refusal::Unfit) {
            endRefused(refusedParameterText(name));
            return;
        }
        if (why == RequestEngine::Refusal::Unfit)
            m_notSent << name;
        // Locked while the drive runs: it keeps its edited mark and the user is told at the
        // end. A value the drive does not have at all can never be written and is passed over.
        if (why == RequestEngine::Refusal::Locked)
            m_notWritten << name;
        ++m_listIndex;
        countStep();
    }
}

void SectionTransfer::finishListWrite() {
    closeProgress();
    m_list.clear();
    m_listIndex = 0;
    if (m_parameters) {
        m_parameters->clearEdited();
        for (const QString& name : std::as_const(m_notWritten))
            m_parameters->setEdited(name, true);
    }
    m_listWriteRunning = false;
    // Transmit all names what it kept back once, at its end.
    if (!m_notWritten.isEmpty() && !m_listPartOfTransmit)
        messages().warning(notWrittenText(m_notWritten));
    if (m_listUnsupported && !m_listPartOfTransmit) {
        endUnsupported();
        return;
    }
    if (!m_listPartOfTransmit)
        reportLeftOut();
    if (m_listPartOfTransmit) {
        // The marks of what was not written survive the end of transmit all too.
        m_listPartOfTransmit = false;
        ++m_index;
        advanceTransmit();
        return;
    }
    m_engine->setStopRequest(false);
    m_engine->busy().clear(BusyMark::BulkWrite);
    m_chain = Chain::None;
    m_chainFinished = true;
    m_engine->setChainRunning(false);
    emit finished();
}

void SectionTransfer::stop() {
    m_engine->setStopRequest(true);
    emit stopRequested();
}
