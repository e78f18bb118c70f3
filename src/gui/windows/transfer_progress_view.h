#pragma once

#include "gui/windows/progress_window.h"

#include <QObject>
#include <QPointer>

class SectionTransfer;
class QWidget;

// Shows a schema window's bulk transfers in the small progress window: it follows the
// transfer's progress signals, opening the window on the first and closing it at the end.
class TransferProgressView : public QObject {
    Q_OBJECT
public:
    // `window` is the schema window the progress window belongs to; it also owns this view.
    TransferProgressView(SectionTransfer* transfer, QWidget* window);

    ProgressWindow* progressWindow() const { return m_form; }

private:
    void show(const QString& text, int done, int total);
    void close();
    void placeForm();

    QPointer<QWidget> m_window;
    QPointer<ProgressWindow> m_form;
};
