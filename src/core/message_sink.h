#pragma once

#include <QString>

// Every message box of the program goes through one sink, so that tests can install a recorder
// and read the exact texts instead of facing a modal window.
class MessageSink {
public:
    enum class Kind { Information, Warning, Error, Question };
    enum Button { Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };

    virtual ~MessageSink() = default;

    virtual void show(Kind kind, const QString& text, const QString& title) = 0;
    // Returns the button chosen; Cancel when the box was dismissed.
    virtual Button ask(Kind kind, const QString& text, const QString& title, int buttons) = 0;

    void information(const QString& text, const QString& title = QString()) {
        show(Kind::Information, text, title);
    }
    void warning(const QString& text, const QString& title = QString()) {
        show(Kind::Warning, text, title);
    }
    void error(const QString& text, const QString& title = QString()) {
        show(Kind::Error, text, title);
    }

    // The process-wide sink; the program installs one that shows message boxes.
    static MessageSink& instance();
    // Replaces the process-wide sink (not owned); nullptr restores the default.
    static void install(MessageSink* sink);
};

// The default sink writes to stderr; it is used until the program installs its own.
class StderrMessageSink : public MessageSink {
public:
    void show(Kind kind, const QString& text, const QString& title) override;
    Button ask(Kind kind, const QString& text, const QString& title, int buttons) override;
};

inline MessageSink& messages() {
    return MessageSink::instance();
}
