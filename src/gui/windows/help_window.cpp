#include "help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Справка Torvane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDocumentMargin(12);
    layout->addWidget(m_browser);
    resize(760, 620);
}

bool HelpWindow::load(const QString& path) {
    if (m_loaded == path)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    m_browser->setHtml(QString::fromUtf8(file.readAll()));
    m_loaded = path;
    return true;
}

void HelpWindow::showContext(int context) {
    showContents();
    m_browser->scrollToAnchor(QString::number(context));
}

void HelpWindow::showContents() {
    m_browser->verticalScrollBar()->setValue(0);
    m_browser->scrollToAnchor(QStringLiteral("contents"));
}
