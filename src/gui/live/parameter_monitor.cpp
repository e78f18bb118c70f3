#include "parameter_monitor.h"
#include "gui/params/editor_views.h"

#include "gui/params/param_tree.h"
#include "link/request_engine.h"
#include "live/status_line.h"
#include "params/schema_editor.h"
#include "params/tree_columns.h"

#include <QAction>
#include <QActionGroup>

namespace {

struct PeriodItem {
    ParameterMonitor::Period period;
    const char* caption;
    int ms;
};
const PeriodItem periodItems[] = {
    {ParameterMonitor::Period::Once, "Один раз", 0},
    {ParameterMonitor::Period::OneSecond, "1 сек", 1000},
    {ParameterMonitor::Period::TwoSeconds, "2 сек", 2000},
    {ParameterMonitor::Period::FiveSeconds, "5 сек", 5000},
};

} // namespace

ParameterMonitor::ParameterMonitor(RequestEngine* engine, SchemaEditor* editor,
                                   StatusLine* statusLine, QObject* parent)
    : QObject(parent), m_engine(engine), m_editor(editor), m_statusLine(statusLine) {
    m_enable = new QAction(QStringLiteral("Включить обновление"), this);
    m_enable->setCheckable(true);
    connect(m_enable, &QAction::toggled, this, &ParameterMonitor::enableToggled);
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
    m_periods = new QActionGroup(this);
    m_periods->setExclusive(true);
    for (const PeriodItem& p : periodItems) {
        auto* action = new QAction(QString::fromUtf8(p.caption), m_periods);
        action->setCheckable(true);
        action->setData(int(p.period));
        action->setChecked(p.period == Period::Once);
    }
    connect(&m_timer, &QTimer::timeout, this, &ParameterMonitor::tick);
}

QList<QAction*> ParameterMonitor::menuActions() const {
    QList<QAction*> actions{m_enable, m_separator};
    actions += m_periods->actions();
    return actions;
}

ParameterMonitor::Period ParameterMonitor::period() const {
    const QAction* checked = m_periods->checkedAction();
    return checked ? Period(checked->data().toInt()) : Period::Once;
}

void ParameterMonitor::setPeriod(Period period) {
    for (QAction* action : m_periods->actions()) {
        if (Period(action->data().toInt()) == period)
            action->setChecked(true);
    }
}

int ParameterMonitor::periodMs(Period period) {
    for (const PeriodItem& p : periodItems) {
        if (p.period == period)
            return p.ms;
    }
    return 0;
}

QString ParameterMonitor::focusedName() const {
    if (!m_editor)
        return QString();
    const ParameterRow* row = EditorViews::of(m_editor)->tree(TreeKind::Main)->currentRow();
    // A group row has nothing to read.
    if (!row || row->childCount() > 0)
        return QString();
    return row->record().name;
}

void ParameterMonitor::start() {
    m_enabled = m_enable->isChecked();
    const QString name = focusedName();
    if (!name.isEmpty())
        m_engine->readParameter(name);
    const int ms = periodMs(period());
    if (ms > 0)
        m_timer.start(ms);
}

void ParameterMonitor::tick() {
    const BusySet& busy = m_engine->busy();
    if (busy.has(BusyMark::BulkWrite) || busy.has(BusyMark::SectionRead) ||
        busy.has(BusyMark::OscilloscopeActive) || !m_engine->isOnline() ||
        (m_pageShown && !m_pageShown()))
        return;
    const int ms = periodMs(period());
    if (ms > 0)
        m_timer.setInterval(ms);
    else
        m_timer.stop();
    const QString name = focusedName();
    if (!name.isEmpty())
        m_engine->readParameter(name);
    if (!m_enabled)
        m_timer.stop();
}

void ParameterMonitor::stop() {
    m_timer.stop();
    m_statusLine->setBackground(true);
}

void ParameterMonitor::enableToggled(bool on) {
    m_enabled = on;
    if (!m_engine->isOnline())
        return;
    if (on)
        start();
    else
        stop();
}

void ParameterMonitor::windowShown() {
    m_enable->setChecked(false);
    m_enabled = false;
}

void ParameterMonitor::focusChanged() {
    if (!m_engine->isOnline())
        return;
    if (m_enabled)
        start();
    else
        stop();
}

void ParameterMonitor::pageChanged() {
    if (m_enabled && m_engine->isOnline())
        start();
}
