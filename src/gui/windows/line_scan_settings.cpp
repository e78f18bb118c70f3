#include "line_scan_settings.h"

#include "core/settings_store.h"

#include <QSettings>
#include <algorithm>

namespace {

struct LineKey {
    const char* key;
    int ConnectionSettings::*field;
};

const LineKey lineKeys[] = {
    {"Port", &ConnectionSettings::port},
    {"BaudIndex", &ConnectionSettings::baudIndex},
    {"ProtocolMode", &ConnectionSettings::protocolMode},
    {"DataBits", &ConnectionSettings::dataBits},
    {"Parity", &ConnectionSettings::parity},
    {"StopBits", &ConnectionSettings::stopBits},
    {"Timeout", &ConnectionSettings::timeout},
    {"Line", &ConnectionSettings::line},
    {"TcpPort", &ConnectionSettings::tcpPort},
    {"TcpFraming", &ConnectionSettings::tcpFraming},
};

struct RangeKey {
    const char* key;
    int LineScanner::Range::*field;
    int low;
    int high;
};

const RangeKey rangeKeys[] = {
    {"From", &LineScanner::Range::from, 1, 247},
    {"To", &LineScanner::Range::to, 1, 247},
    {"AddressTimeout", &LineScanner::Range::timeoutMs, 20, 10000},
};

const char* const tcpHostKey = "TcpHost";

} // namespace

LineScanSettings LineScanSettings::load() {
    LineScanSettings s;
    auto store = SettingsStore::open();
    store->beginGroup(group());
    for (const LineKey& k : lineKeys) {
        bool ok = false;
        const int value = store->value(QLatin1String(k.key)).toInt(&ok);
        if (ok)
            s.line.*(k.field) = value;
    }
    s.line.tcpHost = store->value(QLatin1String(tcpHostKey), s.line.tcpHost).toString();
    s.line.clamp();
    for (const RangeKey& k : rangeKeys) {
        bool ok = false;
        const int value = store->value(QLatin1String(k.key)).toInt(&ok);
        if (ok)
            s.range.*(k.field) = std::clamp(value, k.low, k.high);
    }
    if (s.range.from > s.range.to)
        s.range = LineScanner::Range();
    return s;
}

void LineScanSettings::save() const {
    auto store = SettingsStore::open();
    store->beginGroup(group());
    for (const LineKey& k : lineKeys)
        store->setValue(QLatin1String(k.key), line.*(k.field));
    store->setValue(QLatin1String(tcpHostKey), line.tcpHost);
    for (const RangeKey& k : rangeKeys)
        store->setValue(QLatin1String(k.key), range.*(k.field));
}
