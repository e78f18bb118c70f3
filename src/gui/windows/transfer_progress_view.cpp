#include "gui/windows/transfer_progress_view.h"

#include "gui/windows/progress_window.h"
#include "link/section_transfer.h"

TransferProgressView::TransferProgressView(SectionTransfer* transfer, QWidget* window)
    : QObject(window), m_window(window) {
    connect(transfer, &SectionTransfer::progressChanged, this, &TransferProgressView::show);
    connect(transfer, &SectionTransfer::progressClosed, this, &TransferProgressView::close);
}

void TransferProgressView::show(const QString& text, int done, int total) {
    if (!m_form) {
        m_form = new ProgressWindow(m_window);
        m_form->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_form->setProgress(done, total);
    const bool resized = m_form->text() != text;
    if (resized)
        m_form->setText(text);
    if (!m_form->isVisible() || resized)
        placeForm();
    if (!m_form->isVisible())
        m_form->show();
}

void TransferProgressView::placeForm() {
    // Over the middle of the schema window whose transfer it shows, not at the screen's corner.
    if (!m_window)
        return;
    m_form->adjustSize();
    const QPoint centre = m_window->mapToGlobal(m_window->rect().center());
    m_form->move(centre - QPoint(m_form->width() / 2, m_form->height() / 2));
}

void TransferProgressView::close() {
    if (m_form)
        m_form->close();
    m_form = nullptr;
}
