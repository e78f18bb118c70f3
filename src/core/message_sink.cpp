#include "message_sink.h"

#include <cstdio>

namespace {
StderrMessageSink defaultSink;
MessageSink* installedSink = nullptr;
} // namespace

MessageSink& MessageSink::instance() {
    return installedSink ? *installedSink : defaultSink;
}

void MessageSink::install(MessageSink* sink) {
    installedSink = sink;
}

void StderrMessageSink::show(Kind, const QString& text, const QString& title) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

MessageSink::Button StderrMessageSink::ask(Kind kind, const QString& text, const QString& title,
                                           int) {
    show(kind, text, title);
    return Cancel;
}
