// The main window's one oscilloscope window, borrowing the link of the schema window it was
// opened for.
#include "main_window.h"

#include "gui/live/live_monitors.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/windows/file_dialogs.h"
#include "gui/windows/schema_window.h"
#include "link/drive_link.h"
#include "link/request_engine.h"

#include <QPointer>
#include <QWindow>

namespace {

OscilloscopeLinks linksOf(SchemaWindow* form) {
    OscilloscopeLinks links;
    RequestEngine* engine = form->link() ? form->link()->engine() : nullptr;
    links.engine = engine;
    links.map = &form->registerMap();
    links.document = &form->document();
    links.editor = form->editor();
    // Monitoring's own stop, so that its task-bar entry and lamps follow.
    QPointer<Monitoring> monitoring(form->liveMonitors() ? form->liveMonitors()->monitoring()
                                                         : nullptr);
    links.stopMonitoring = [monitoring] {
        if (monitoring && monitoring->isRunning())
            monitoring->stop();
    };
    links.startMonitoring = [monitoring] {
        if (monitoring && !monitoring->isRunning())
            monitoring->start();
    };
    links.chooseSaveFile = [](QWidget* parent, const QString& caption, const QString& filter,
                              const QString& suffix) {
        FileDialogs::Request request;
        request.caption = caption;
        request.filters = QStringList{filter};
        request.defaultSuffix = suffix;
        request.confirmOverwrite = true;
        return FileDialogs::instance().saveFile(parent, request);
    };
    return links;
}

} // namespace

void MainWindow::openOscilloscope(SchemaWindow* form) {
    if (m_oscilloscope || !form)
        return;
    OscilloscopeLinks links = linksOf(form);
    links.closed = [this] { m_oscilloscopeOpen = false; };
    // A window of its own with its own task-bar button, which a child window would not get;
    // this window still owns it and deletes it at the latest with itself. It is a transient
    // of this window, so a click here does not drop it behind.
    m_oscilloscope = new OscilloscopeWindow(nullptr, links);
    m_oscilloscopeOpen = true;
    m_oscilloscope->winId();
    if (QWindow* own = windowHandle(); own && m_oscilloscope->windowHandle())
        m_oscilloscope->windowHandle()->setTransientParent(own);
    m_oscilloscope->show();
}

OscilloscopeWindow* MainWindow::oscilloscope() const {
    return m_oscilloscope;
}
