#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class TrafficLog;
class TrafficModel;

// "Журнал обмена": the frames of the active schema window's line as they go out and come in.
// It can be paused to read, filtered by any text of a row, cleared and saved as text.
class TrafficWindow : public QWidget {
    Q_OBJECT
public:
    explicit TrafficWindow(QWidget* parent = nullptr);

    // The log to show (not owned): the active window's, followed as the user switches windows;
    // nullptr when no window with a link is active. windowCaption names it in the title.
    void setLog(TrafficLog* log, const QString& windowCaption = QString());
    TrafficLog* log() const;

    // Takes the frames recorded since the last look, unless paused (the timer calls it).
    void refresh();
    bool isPaused() const;
    void setPaused(bool paused);
    // "Сохранить": asks for a file; saveTo writes the rows the filter lets through.
    void save();
    bool saveTo(const QString& path, QString* error = nullptr) const;

    QLineEdit* filterEdit() const { return m_filter; }
    QPushButton* pauseButton() const { return m_pause; }
    QTableView* view() const { return m_view; }
    // Rows shown (after the filter).
    int shownRows() const;
    QStringList shownRowTexts(int row) const;

private:
    TrafficModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_view;
    QLineEdit* m_filter;
    QPushButton* m_pause;
    QPushButton* m_clear;
    QPushButton* m_save;
    QTimer* m_timer;
};
