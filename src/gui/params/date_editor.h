#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;

// Date editor of the value column: a date field with the buttons clear, now and today.
// A button posts the value at once (posted()).
class DateEditor : public QWidget {
    Q_OBJECT
public:
    explicit DateEditor(QWidget* parent = nullptr);

    // An invalid date shows today's date and reads as cleared until it is changed.
    void setDate(const QDate& date);
    // Invalid when cleared.
    QDate date() const;
    QDateEdit* dateEdit() const { return m_edit; }

    void clear();
    void setNow();
    void setToday();

signals:
    void posted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateEdit* m_edit;
    bool m_cleared = false;
};
