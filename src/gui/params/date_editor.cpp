#include "gui/params/date_editor.h"

#include "params/cell_text.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>

DateEditor::DateEditor(QWidget* parent) : QWidget(parent), m_edit(new QDateEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    layout->addWidget(m_edit, 1);
    setFocusProxy(m_edit);

    struct Button {
        const char* text;
        const char* tip;
        void (DateEditor::*action)();
    };
    const Button buttons[] = {
        {"Очистить", "Очистить дату", &DateEditor::clear},
        {"Сейчас", "Текущие дата и время", &DateEditor::setNow},
        {"Сегодня", "Сегодняшняя дата", &DateEditor::setToday},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(b.text));
        button->setToolTip(QString::fromUtf8(b.tip));
        button->setFocusPolicy(Qt::NoFocus);
        const auto action = b.action;
        connect(button, &QToolButton::clicked, this, [this, action] {
            (this->*action)();
            emit posted();
        });
        layout->addWidget(button);
    }
    connect(m_edit, &QDateEdit::dateChanged, this, [this] { m_cleared = false; });
    m_edit->installEventFilter(this);
}

bool DateEditor::eventFilter(QObject* watched, QEvent* event) {
    // The date field holds the focus, so whoever watches this editor (the view's delegate)
    // would never learn that the focus left it: tell it by a focus-out of the editor itself.
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* focus = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && !(focus && isAncestorOf(focus))) {
            QFocusEvent left(QEvent::FocusOut, reason);
            QCoreApplication::sendEvent(this, &left);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateEditor::setDate(const QDate& date) {
    m_edit->setDate(date.isValid() ? date : QDate::currentDate());
    m_cleared = !date.isValid();
}

QDate DateEditor::date() const {
    return m_cleared ? QDate() : m_edit->date();
}

void DateEditor::clear() {
    m_cleared = true;
}

void DateEditor::setNow() {
    m_edit->setDate(QDateTime::currentDateTime().date());
    m_cleared = false;
}

void DateEditor::setToday() {
    m_edit->setDate(QDate::currentDate());
    m_cleared = false;
}
