#pragma once

#include "core/message_sink.h"

#include <QList>
#include <QStringList>

// Records every message instead of showing it, and answers questions from a queue.
class MessageRecorder : public MessageSink {
public:
    struct Entry {
        Kind kind;
        QString text;
        QString title;
    };

    MessageRecorder() { MessageSink::install(this); }
    ~MessageRecorder() override { MessageSink::install(nullptr); }

    void show(Kind kind, const QString& text, const QString& title) override {
        entries.append({kind, text, title});
    }
    Button ask(Kind kind, const QString& text, const QString& title, int) override {
        entries.append({kind, text, title});
        return answers.isEmpty() ? Cancel : answers.takeFirst();
    }

    QStringList texts() const {
        QStringList out;
        for (const Entry& e : entries)
            out << e.text;
        return out;
    }
    void clear() { entries.clear(); }

    QList<Entry> entries;
    QList<Button> answers;
};
