#pragma once

#include "core/message_sink.h"

#include <QStringList>
#include <functional>

class QTextStream;

// The message sink of a command without a window: every message goes to stderr as one line
// (the boxes' line breaks kept) and is remembered, so the command can tell an error of the
// transfer code from a warning. Questions are answered "No": a script cannot answer them.
// Installed while it lives; the sink before it comes back afterwards.
class ConsoleMessages : public MessageSink {
public:
    explicit ConsoleMessages(QTextStream& err);
    ~ConsoleMessages() override;
    ConsoleMessages(const ConsoleMessages&) = delete;
    ConsoleMessages& operator=(const ConsoleMessages&) = delete;

    void show(Kind kind, const QString& text, const QString& title) override;
    Button ask(Kind kind, const QString& text, const QString& title, int buttons) override;

    // Called before a message is written (a progress line in place ends first).
    void setBeforeWrite(std::function<void()> before) { m_before = std::move(before); }

    int errorCount() const { return m_errors; }
    QStringList texts() const { return m_texts; }
    // A message of the command's own (its cause of failure, a note).
    void print(const QString& text);

private:
    QTextStream& m_err;
    MessageSink* m_previous;
    std::function<void()> m_before;
    QStringList m_texts;
    int m_errors = 0;
};
