#pragma once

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
