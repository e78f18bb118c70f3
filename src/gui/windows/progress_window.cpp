#include "progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("ProgressForm"));
    setStyleSheet(
        QStringLiteral("#ProgressForm { background: #f4f8fc; border: 1px solid #5a7fa8; }"));
    m_label = new QLabel;
    m_label->setMinimumWidth(320);
    QFont font = m_label->font();
    font.setBold(true);
    m_label->setFont(font);
    m_bar = new QProgressBar;
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
}

QString ProgressWindow::text() const {
    return m_label->text();
}

void ProgressWindow::setText(const QString& text) {
    m_label->setText(text);
    adjustSize();
    if (isVisible())
        m_label->repaint();
}

void ProgressWindow::setProgress(int done, int total) {
    m_bar->setRange(0, qMax(total, 1));
    m_bar->setValue(qBound(0, done, qMax(total, 1)));
}
