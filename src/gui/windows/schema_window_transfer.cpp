// The schema window's questions before the bulk transfers that overwrite something: the whole
// drive ("Параметры схемы в ПЧ") or edits not yet written ("Параметры ПЧ в схему").
#include "gui/windows/schema_window.h"

#include "core/message_sink.h"
#include "core/process_flags.h"
#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "link/transfer_names.h"
#include "params/schema_editor.h"

namespace {

bool agreed(const QString& question) {
    return messages().ask(MessageSink::Kind::Question, question, QString(),
                          MessageSink::Yes | MessageSink::No) == MessageSink::Yes;
}

} // namespace

QString SchemaWindow::transmitQuestion(int count) {
    return QStringLiteral("В ПЧ будет записано параметров схемы: %1. Продолжить?").arg(count);
}

QString SchemaWindow::receiveQuestion(int edits) {
    return QStringLiteral("Изменений, не записанных в ПЧ: %1. Они будут заменены значениями из "
                          "ПЧ. Продолжить?")
        .arg(edits);
}

void SchemaWindow::transmitAllAsked() {
    if (transfer()->isRunning())
        return;
    const int count =
        int(TransferNames::transmitAll(registerMap(), document(), schemaType()).names.size());
    if (agreed(transmitQuestion(count)))
        transfer()->transmitAll(ProcessFlags::compatibility());
}

void SchemaWindow::receiveAllAsked() {
    if (transfer()->isRunning())
        return;
    // Reading is harmless as long as nothing of the user's own is overwritten.
    const int edits = int(editor()->editedRows().size());
    if (edits > 0 && !agreed(receiveQuestion(edits)))
        return;
    transfer()->receiveAll(ProcessFlags::compatibility());
}
