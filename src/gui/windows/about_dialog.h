#pragma once

#include <QDialog>

class QLabel;

// "О программе" and the title: versions, the maker and a link to the maker's web site.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* linkLabel() const { return m_link; }

    // Opens the address with the desktop's browser (replaceable in tests).
    static void setUrlOpener(bool (*opener)(const QUrl&));

signals:
    void linkOpened(const QString& address);

private:
    QLabel* m_link;
};
