#include "live_link.h"

#include "core/codecs.h"

bool LiveLink::start(QString* error, SchemaType type, int size, const QStringList& simExtra) {
    if (!link.setUp(type, size, error, {}, 0, simExtra))
        return false;
    log = std::make_unique<WriteLog>(link.link->master());
    if (!link.connectAndWait(10000)) {
        *error = QStringLiteral("the link did not come online");
        return false;
    }
    return settle();
}

int LiveLink::address(const QString& name) const {
    const RegisterRow* row = link.map.findRow(name);
    return row ? row->addr : -1;
}

double LiveLink::decodePair(const QString& name, const QVector<quint16>& words) const {
    const RegisterRow* high = link.map.findRow(name);
    const RegisterRow* low = link.map.findRow(name + QStringLiteral("_fr"));
    if (!high || !low || words.size() < 2)
        return qQNaN();
    return Codec::decodePair(words[0], words[1], *high, *low);
}

double LiveLink::simPair(const QString& name) {
    return decodePair(
        name, {quint16(link.sim->get(name)), quint16(link.sim->get(name + QStringLiteral("_fr")))});
}

bool LiveLink::settle(int timeoutMs) {
    return waitUntil([this] { return engine()->busy().isEmpty(); }, timeoutMs);
}
