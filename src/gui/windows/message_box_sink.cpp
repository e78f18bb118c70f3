#include "message_box_sink.h"

#include "core/app_info.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(MessageSink::Kind kind) {
    switch (kind) {
    case MessageSink::Kind::Information:
        return QMessageBox::Information;
    case MessageSink::Kind::Warning:
        return QMessageBox::Warning;
    case MessageSink::Kind::Error:
        return QMessageBox::Critical;
    case MessageSink::Kind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonMap {
    MessageSink::Button ours;
    QMessageBox::StandardButton theirs;
    const char* text;
};

// The boxes speak Russian whatever the Qt translation installed.
const ButtonMap buttonMap[] = {
    {MessageSink::Ok, QMessageBox::Ok, "OK"},
    {MessageSink::Yes, QMessageBox::Yes, "Да"},
    {MessageSink::No, QMessageBox::No, "Нет"},
    {MessageSink::Cancel, QMessageBox::Cancel, "Отмена"},
};

QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

QString MessageBoxSink::screenText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void MessageBoxSink::show(Kind kind, const QString& text, const QString& title) {
    ask(kind, text, title, Ok);
}

MessageSink::Button MessageBoxSink::ask(Kind kind, const QString& text, const QString& title,
                                        int buttons) {
    QMessageBox box(iconOf(kind), title.isEmpty() ? AppInfo::title() : title, screenText(text),
                    QMessageBox::NoButton, ownerWindow());
    for (const ButtonMap& b : buttonMap) {
        if (buttons & b.ours)
            box.addButton(b.theirs)->setText(QString::fromUtf8(b.text));
    }
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonMap& b : buttonMap) {
        if (b.theirs == clicked)
            return b.ours;
    }
    return Cancel;
}
