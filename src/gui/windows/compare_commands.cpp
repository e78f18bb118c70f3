#include "compare_commands.h"

#include "core/message_sink.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "gui/windows/compare_window.h"
#include "link/section_transfer.h"
#include "params/compare_side.h"
#include "params/compare_texts.h"
#include "params/schema_editor.h"

#include <QFileInfo>

CompareCommands::CompareCommands(SchemaEditor* editor, SectionTransfer* transfer,
                                 QWidget* windowParent, QObject* parent)
    : QObject(parent), m_editor(editor), m_transfer(transfer), m_windowParent(windowParent) {
    if (m_transfer) {
        // Queued: a link that dropped says so first, and only then is the user asked about
        // what arrived before.
        connect(m_transfer, &SectionTransfer::scratchReadFinished, this,
                &CompareCommands::driveReadFinished, Qt::QueuedConnection);
    }
}

CompareCommands::~CompareCommands() {
    // The chain must not store into the scratch copy once it is gone.
    if (m_scratch && m_transfer)
        m_transfer->abandon();
}

CompareWindow* CompareCommands::lastWindow() const {
    return m_lastWindow;
}

QString CompareCommands::partialReadQuestion() {
    return QStringLiteral("Параметры ПЧ прочитаны не полностью. Показать сравнение с "
                          "прочитанной частью?");
}

QString CompareCommands::driveTitle() {
    return QStringLiteral("ПЧ");
}

CompareWindow* CompareCommands::openWindow(const std::shared_ptr<CompareSide>& sideB,
                                           const QString& titleB) {
    const QString titleA = m_titleA ? m_titleA() : QStringLiteral("A");
    sideB->setRegisterMap(m_map);
    const QVector<CompareModel::Row> rows =
        CompareModel::compare(CompareSide::entriesOfWindow(*m_editor, m_map), sideB->entries());
    auto* form = new CompareWindow(rows, titleA, titleB, m_editor, m_windowParent);
    // B stays with the window, to be shown again in A's units when a unit row is taken.
    form->setRecompare([editor = m_editor, sideB, map = m_map](bool unitsChanged) {
        const DisplayUnits& units = editor->displayUnits();
        if (unitsChanged &&
            sideB->showIn(units.speedIndex, units.angleIndex) != CompareSide::Status::Ok)
            return QVector<CompareModel::Row>();
        return CompareModel::compare(CompareSide::entriesOfWindow(*editor, map), sideB->entries());
    });
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    m_lastWindow = form;
    emit windowOpened(form);
    return form;
}

CompareWindow* CompareCommands::compareWithFile(const QString& path) {
    if (!m_editor)
        return nullptr;
    const DisplayUnits& units = m_editor->displayUnits();
    auto other = std::make_shared<CompareSide>();
    const CompareSide::Status status = other->load(path, m_editor->document()->schemaTypeCode(),
                                                   units.speedIndex, units.angleIndex);
    if (status == CompareSide::Status::OtherType) {
        messages().error(CompareTexts::otherTypeText(path, other->refusedType(),
                                                     m_editor->document()->schemaTypeCode()));
        return nullptr;
    }
    if (status != CompareSide::Status::Ok) {
        messages().error(CompareTexts::loadFailedText(path));
        return nullptr;
    }
    return openWindow(other, QFileInfo(path).fileName());
}

void CompareCommands::compareWithDrive() {
    if (!m_editor || !m_transfer || m_transfer->isRunning() || m_scratch)
        return;
    // A copy of the window's document takes what the drive sends; what the drive is not
    // asked for keeps the schema's value and so never shows as a difference.
    m_scratch = std::make_unique<SchemaDocument>();
    if (!m_scratch->copyFrom(*m_editor->document())) {
        m_scratch.reset();
        return;
    }
    m_transfer->receiveAllInto(m_scratch.get());
    // A read that could not even start has already ended.
}

void CompareCommands::driveReadFinished(bool complete) {
    if (!m_scratch)
        return;
    std::unique_ptr<SchemaDocument> scratch = std::move(m_scratch);
    if (!complete && messages().ask(MessageSink::Kind::Question, partialReadQuestion(), QString(),
                                    MessageSink::Yes | MessageSink::No) != MessageSink::Yes)
        return;
    const DisplayUnits& units = m_editor->displayUnits();
    auto drive = std::make_shared<CompareSide>();
    if (drive->adopt(std::move(scratch), 0, units.speedIndex, units.angleIndex) !=
        CompareSide::Status::Ok)
        return;
    openWindow(drive, complete ? driveTitle() : driveTitle() + QStringLiteral(" (не полностью)"));
}
