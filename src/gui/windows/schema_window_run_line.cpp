// The line a script gives the windows of one run (TORVANE_LINK), such as the demo's simulated
// drive: a schema without settings of its own starts from it instead of the older shared
// group or the defaults, so that the first "Соединиться с ПЧ" reaches that drive. Nothing of it
// is stored by itself. A schema with settings of its own keeps them: they are the user's, and
// closing the window would otherwise store the run's line over them.
#include "gui/windows/schema_window.h"

#include "core/settings_store.h"
#include "gui/windows/link_settings_store.h"
#include "link/drive_link.h"

#include <QSettings>
#include <algorithm>

namespace {

const char* const runLineVariable = "TORVANE_LINK";

// One "key=value" of the line: where it goes in the settings and which values it takes.
struct LineKey {
    const char* key;
    int ConnectionSettings::*field;
    // The accepted values in the field's order (null: a number within low..high).
    const char* const* names;
    int low;
    int high;
};

const char* const modeNames[] = {"rtu", "ascii", nullptr};
const char* const parityNames[] = {"none", "odd", "even", nullptr};
const char* const dataBitsNames[] = {"7", "8", nullptr};
const char* const stopBitsNames[] = {"1", "2", nullptr};

const LineKey lineKeys[] = {
    {"port", &ConnectionSettings::port, nullptr, 1, 8},
    {"mode", &ConnectionSettings::protocolMode, modeNames, 0, 0},
    {"baud", &ConnectionSettings::baudIndex, nullptr, 0, 0},
    {"data-bits", &ConnectionSettings::dataBits, dataBitsNames, 0, 0},
    {"parity", &ConnectionSettings::parity, parityNames, 0, 0},
    {"stop-bits", &ConnectionSettings::stopBits, stopBitsNames, 0, 0},
    {"address", &ConnectionSettings::slaveAddress, nullptr, 1, 247},
};

// The value of one key as the settings hold it; false when it is none the key takes.
bool lineValue(const LineKey& k, const QString& text, int* out) {
    if (k.names) {
        for (int i = 0; k.names[i]; ++i) {
            if (text.compare(QLatin1String(k.names[i]), Qt::CaseInsensitive) == 0) {
                *out = i;
                return true;
            }
        }
        return false;
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        return false;
    if (k.field == &ConnectionSettings::baudIndex) {
        const auto* rates = std::begin(ConnectionSettings::BaudRates);
        const auto* end = std::end(ConnectionSettings::BaudRates);
        const auto* it = std::find(rates, end, n);
        *out = int(it - rates);
        return it != end;
    }
    *out = n;
    return n >= k.low && n <= k.high;
}

} // namespace

std::optional<ConnectionSettings> SchemaWindow::runLine(const QString& text,
                                                        const ConnectionSettings& base) {
    ConnectionSettings settings = base;
    const QStringList items = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (items.isEmpty())
        return std::nullopt;
    for (const QString& item : items) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        const auto* k = std::find_if(std::begin(lineKeys), std::end(lineKeys),
                                     [&](const LineKey& l) { return key == QLatin1String(l.key); });
        int field = 0;
        if (k == std::end(lineKeys) || !item.contains(QLatin1Char('=')) ||
            !lineValue(*k, value, &field))
            return std::nullopt;
        settings.*(k->field) = field;
    }
    return settings;
}

void SchemaWindow::takeRunLine() {
    const QString text = qEnvironmentVariable(runLineVariable);
    if (text.isEmpty())
        return;
    if (!m_heldFile.isEmpty()) {
        // "Schemas/<hash>", as the store names a schema's own group.
        const QString own = LinkSettingsStore::groupOf(m_heldFile);
        auto store = SettingsStore::open();
        store->beginGroup(own.section(QLatin1Char('/'), 0, 0));
        if (store->childGroups().contains(own.section(QLatin1Char('/'), 1)))
            return;
    }
    const std::optional<ConnectionSettings> line = runLine(text, link()->settings());
    if (!line) {
        qWarning("%s: not a line (\"%s\"); ignored", runLineVariable, qPrintable(text));
        return;
    }
    link()->setSettings(*line);
}
