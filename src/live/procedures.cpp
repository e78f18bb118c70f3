#include "procedures.h"

#include "core/message_sink.h"
#include "link/request_engine.h"

#include <QString>

namespace {

// A request bit, the refusal while the drive is unblocked, what the user is asked before (the
// motor moves once modulation is enabled) and what the user is told after.
struct Procedure {
    const char* bit;
    const char* refusal;
    const char* question;
    const char* started;
};

const Procedure angleProcedure = {
    "Enc_Eval_Acorr1",
    "Для перевода привода в режим \"Определение угла коррекции датчика скорости\" необходимо "
    "запретить модуляцию.",
    "Привод будет переведен в режим \"Определение угла коррекции датчика скорости\". После "
    "разрешения модуляции (BLC OFF) двигатель будет вращаться без нагрузки. Продолжить?",
    "Привод переведен в режим \"Определение угла коррекции датчика скорости\".\rДля его "
    "активизации необходимо разрешить модуляцию."};

const Procedure autoSetupProcedure = {
    "AutoSetup", "Для перевода привода в режим \"Автонастройки\" необходимо запретить модуляцию.",
    "Привод будет переведен в режим \"Автонастройка\". После разрешения модуляции (BLC OFF) ПЧ "
    "определит параметры двигателя и перенастроит регуляторы; двигатель может вращаться. "
    "Продолжить?",
    "Привод переведен в режим \"Автонастройка\".\rДля его активизации необходимо разрешить "
    "модуляцию."};

// The message texts break lines with a bare carriage return; a message box shows a line feed.
QString shown(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

const char resetText[] = "Все параметры ПЧ будут сброшены к заводским значениям. Продолжить?";

bool agreed(const char* question) {
    return messages().ask(MessageSink::Kind::Question, QString::fromUtf8(question), QString(),
                          MessageSink::Yes | MessageSink::No) == MessageSink::Yes;
}

void run(RequestEngine* engine, const Procedure& p) {
    if (engine->driveState().driveUnblocked()) {
        messages().information(shown(p.refusal));
        return;
    }
    if (!agreed(p.question))
        return;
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
    if (agreed(resetText))
        m_engine->writeBit(QStringLiteral("Resetup"), 1);
}

QString CommissioningProcedures::angleQuestion() {
    return QString::fromUtf8(angleProcedure.question);
}

QString CommissioningProcedures::autoSetupQuestion() {
    return QString::fromUtf8(autoSetupProcedure.question);
}

QString CommissioningProcedures::resetQuestion() {
    return QString::fromUtf8(resetText);
}
