#include "help_viewer.h"

#include "core/message_sink.h"
#include "gui/windows/help_topic.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

HelpViewer::HelpViewer(QWidget* owner) : QObject(owner), m_owner(owner) {
    qApp->installEventFilter(this);
}

HelpViewer::~HelpViewer() {
    qApp->removeEventFilter(this);
    delete m_window;
}

int HelpViewer::contextOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        bool ok = false;
        const int context = w->property(HelpTopics::property).toInt(&ok);
        if (ok && context > 0)
            return context;
    }
    return 0;
}

HelpWindow* HelpViewer::prepareWindow() {
    if (!m_window) {
        m_window = new HelpWindow(m_owner);
        // Beside the middle of the program's window rather than in a corner of the screen.
        if (m_owner && m_owner->isVisible()) {
            const QRect area = m_owner->frameGeometry();
            m_window->move(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
    }
    // A help window opened from a modal dialog must belong to it, or the dialog would block it.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* wanted = modal && modal != m_window ? modal : m_owner;
    if (m_window->parentWidget() != wanted) {
        m_window->setParent(wanted, Qt::Window);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && wanted == modal) {
            connect(dialog, &QDialog::finished, this, [this] {
                if (m_window && m_window->parentWidget() != m_owner) {
                    const bool shown = m_window->isVisible();
                    m_window->setParent(m_owner, Qt::Window);
                    if (shown)
                        m_window->show();
                }
            });
        }
    }
    if (!m_window->load(m_file)) {
        messages().error(QStringLiteral("Не найден файл справки ") + m_file);
        return nullptr;
    }
    return m_window;
}

bool HelpViewer::showContext(int context) {
    HelpWindow* window = prepareWindow();
    if (!window)
        return false;
    window->show();
    window->raise();
    window->showContext(context);
    m_shownContext = context;
    return true;
}

bool HelpViewer::showContents() {
    HelpWindow* window = prepareWindow();
    if (!window)
        return false;
    window->show();
    window->raise();
    window->showContents();
    m_shownContext = 0;
    return true;
}

void HelpViewer::quit() {
    if (m_window)
        m_window->close();
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        QWidget* focus = QApplication::focusWidget();
        const int context = contextOf(focus ? focus : static_cast<QWidget*>(watched));
        // Keys travel up through the parents; one press opens one topic.
        if (m_window && (watched == m_window.data() || m_window->isAncestorOf(focus)))
            return false;
        showContext(context > 0 ? context : 1);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
