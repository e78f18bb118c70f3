#pragma once

#include "gui/windows/help_window.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// Owns the help window and answers F1 anywhere in the program with the topic of the focused
// control (its own "helpContext" or that of the nearest parent that has one).
class HelpViewer : public QObject {
    Q_OBJECT
public:
    // owner: the window the help window belongs to (the main window).
    explicit HelpViewer(QWidget* owner);
    ~HelpViewer() override;

    void setHelpFile(const QString& path) { m_file = path; }
    QString helpFile() const { return m_file; }

    // False (after a message) when the help file cannot be read.
    bool showContext(int context);
    bool showContents();
    // Closes the help window (the program is ending).
    void quit();

    HelpWindow* window() const { return m_window; }
    // The context of the topic last asked for (0: the contents).
    int shownContext() const { return m_shownContext; }
    // Context of a widget: its own or its nearest parent's; 0 when none has one.
    static int contextOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpWindow* prepareWindow();

    QWidget* m_owner;
    QString m_file;
    QPointer<HelpWindow> m_window;
    int m_shownContext = 0;
};
