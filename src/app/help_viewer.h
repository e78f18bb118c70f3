#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;

// The help window: the help file (HTML with one anchor per context number) in a text browser.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    bool load(const QString& path);
    // Scrolls to the topic of the context number; the contents when it has none.
    void showContext(int context);
    void showContents();
    QTextBrowser* browser() const { return m_browser; }
    QString loadedFile() const { return m_loaded; }

private:
    QTextBrowser* m_browser;
    QString m_loaded;
};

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
