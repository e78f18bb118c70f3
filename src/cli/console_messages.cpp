#include "console_messages.h"

#include <QTextStream>

ConsoleMessages::ConsoleMessages(QTextStream& err)
    : m_err(err), m_previous(&MessageSink::instance()) {
    MessageSink::install(this);
}

ConsoleMessages::~ConsoleMessages() {
    MessageSink::install(m_previous);
}

void ConsoleMessages::print(const QString& text) {
    if (m_before)
        m_before();
    // The boxes break lines with a lone CR, which a terminal would overwrite.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_err << QStringLiteral("torvane: ") << line << Qt::endl;
}

void ConsoleMessages::show(Kind kind, const QString& text, const QString& /*title*/) {
    if (kind == Kind::Error)
        ++m_errors;
    m_texts << text;
    print(text);
}

MessageSink::Button ConsoleMessages::ask(Kind /*kind*/, const QString& text,
                                         const QString& /*title*/, int buttons) {
    m_texts << text;
    print(text);
    return (buttons & No) ? No : Cancel;
}
