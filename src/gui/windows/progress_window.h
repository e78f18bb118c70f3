#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The small modeless window a bulk transfer shows: one line of text and how far it has come.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    QString text() const;
    // Shows the text at once, so the user sees it before the next request goes out.
    void setText(const QString& text);
    void setProgress(int done, int total);

private:
    QLabel* m_label;
    QProgressBar* m_bar;
};
