#include "procedures.h"

#include "core/message_sink.h"
#include "link/request_engine.h"

#include <QString>

namespace {

// A request bit, the refusal while the drive is unblocked and what the user is told after.
struct Procedure {
    const char* bit;
    const char* refusal;
    const char* started;
};

const Procedure angleProcedure = {
    "Enc_Eval_Acorr1",
    "Для перевода привода в режим \"Определение угла коррекции датчика скорости\" необходимо "
    "запретить модуляцию.",
    "Привод переведен в режим \"Определение угла коррекции датчика скорости\".\rДля его "
    "активизации необходимо разрешить модуляцию."};

const Procedure autoSetupProcedure = {
    "AutoSetup", "Для перевода привода в режим \"Автонастройки\" необходимо запретить модуляцию.",
    "Привод переведен в режим \"Автонастройка\".\rДля его активизации необходимо разрешить "
    "модуляцию."};

// The message texts break lines with a bare carriage return; a message box shows a line feed.
QString shown(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void run(RequestEngine* engine, const Procedure& p) {
    if (engine->driveState().driveUnblocked()) {
        messages().information(shown(p.refusal));
        return;
    }
    engine->writeBit(QString::fromLatin1(p.bit), 1);
    // Told at once: the drive's answer is not awaited.
    messages().information(shown(p.started));
}

} // namespace

void CommissioningProcedures::angleCorrection() {
    run(m_engine, angleProcedure);
}

void CommissioningProcedures::autoSetup() {
    run(m_engine, autoSetupProcedure);
}

void CommissioningProcedures::resetSettings() {
    m_engine->writeBit(QStringLiteral("Resetup"), 1);
}
