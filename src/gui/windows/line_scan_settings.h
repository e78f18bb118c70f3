#pragma once

#include "link/connection_settings.h"
#include "link/line_scanner.h"

#include <QString>

// What "Поиск ПЧ на линии" starts from: the line it last scanned and the range and time-out
// it was last given. Kept in a group of its own, apart from every schema's link settings,
// since the line of a scan belongs to no schema.
struct LineScanSettings {
    ConnectionSettings line;
    LineScanner::Range range;

    static QString group() { return QStringLiteral("LineScan"); }
    // The stored values, each kept in its range; what is not stored keeps its default.
    static LineScanSettings load();
    void save() const;
};
