#pragma once

#include "core/message_sink.h"

// The program's message sink: a modal QMessageBox over the active window.
class MessageBoxSink : public MessageSink {
public:
    void show(Kind kind, const QString& text, const QString& title) override;
    Button ask(Kind kind, const QString& text, const QString& title, int buttons) override;

    // Message texts break lines with "\r" or "\r\n", as the drive's tools always did; on
    // screen each is one line break.
    static QString screenText(QString text);
};
