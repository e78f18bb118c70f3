#include "line_options.h"

#include "modbus/port_map.h"
#include "modbus/tcp_transport.h"

#include <iterator>

namespace {

// One value of an option: false when the text is no value of it.
using Setter = bool (*)(const QString& text, LineOptions* line);

bool parseInt(const QString& text, int low, int high, int* value) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool setPort(const QString& text, LineOptions* line) {
    if (text.isEmpty())
        return false;
    int port = 0;
    bool number = false;
    port = text.toInt(&number);
    if (number) {
        if (port < PortMap::FirstPort || port > PortMap::LastPort)
            return false;
        line->settings.port = port;
        line->device.clear();
        return true;
    }
    line->settings.port = PortMap::FirstPort;
    line->device = text;
    return true;
}

bool setBaud(const QString& text, LineOptions* line) {
    int baud = 0;
    if (!parseInt(text, 1, 10000000, &baud))
        return false;
    const auto& rates = ConnectionSettings::BaudRates;
    for (int i = 0; i < int(std::size(rates)); ++i) {
        if (rates[i] == baud) {
            line->settings.baudIndex = i;
            return true;
        }
    }
    return false;
}

// A word among choices, stored as its position.
bool setChoice(const QString& text, std::initializer_list<const char*> words, int* value) {
    int i = 0;
    for (const char* word : words) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            *value = i;
            return true;
        }
        ++i;
    }
    return false;
}

bool setFraming(const QString& text, LineOptions* line) {
    return setChoice(text, {"rtu", "ascii"}, &line->settings.protocolMode);
}
bool setParity(const QString& text, LineOptions* line) {
    return setChoice(text, {"none", "odd", "even"}, &line->settings.parity);
}
bool setDataBits(const QString& text, LineOptions* line) {
    return setChoice(text, {"7", "8"}, &line->settings.dataBits);
}
bool setStopBits(const QString& text, LineOptions* line) {
    return setChoice(text, {"1", "2"}, &line->settings.stopBits);
}
bool setTimeout(const QString& text, LineOptions* line) {
    // The range the connection dialog allows.
    return parseInt(text, 300, 10000, &line->settings.timeout);
}
bool setAddress(const QString& text, LineOptions* line) {
    return parseInt(text, 1, 247, &line->settings.slaveAddress);
}
bool setTcp(const QString& text, LineOptions* line, int framing) {
    QString host;
    int port = 0;
    if (!TcpTransport::parseTarget(text, &host, &port))
        return false;
    line->kind = LineOptions::Kind::Tcp;
    line->settings.line = ConnectionSettings::Tcp;
    line->settings.tcpHost = host;
    line->settings.tcpPort = port;
    line->settings.tcpFraming = framing;
    return true;
}
bool setModbusTcp(const QString& text, LineOptions* line) {
    return setTcp(text, line, ConnectionSettings::ModbusTcp);
}
bool setRtuOverTcp(const QString& text, LineOptions* line) {
    return setTcp(text, line, ConnectionSettings::RtuOverTcp);
}

struct Option {
    const char* name;
    Setter set;
    const char* values; // what the help and the error say it takes
};

const Option options[] = {
    {"--port", setPort, "N|DEVICE (N = 1..8)"},
    {"--baud", setBaud, "300|600|1200|2400|4800|9600|14400|19200|38400|56000|57600|115200"},
    {"--framing", setFraming, "rtu|ascii"},
    {"--parity", setParity, "none|odd|even"},
    {"--data-bits", setDataBits, "7|8"},
    {"--stop-bits", setStopBits, "1|2"},
    {"--timeout", setTimeout, "MS (300..10000)"},
    {"--address", setAddress, "N (1..247)"},
    {"--tcp", setModbusTcp, "HOST:PORT (Modbus TCP)"},
    {"--tcp-rtu", setRtuOverTcp, "HOST:PORT (RTU поверх TCP)"},
};

const Option* findOption(const QString& name) {
    for (const Option& o : options) {
        if (name == QLatin1String(o.name))
            return &o;
    }
    return nullptr;
}

} // namespace

bool LineOptions::parse(const QStringList& arguments, LineOptions* line, QStringList* rest,
                        QString* error, bool allowAddress) {
    *line = LineOptions();
    rest->clear();
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        QString value;
        bool inlineValue = false;
        const int equals = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
            inlineValue = true;
        }
        const Option* option = findOption(name);
        if (!option || (!allowAddress && name == QLatin1String("--address"))) {
            rest->append(arguments.at(i));
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("Не указано значение %1 (%2).")
                             .arg(name, QString::fromUtf8(option->values));
                return false;
            }
            value = arguments.at(++i);
        }
        if (!option->set(value, line)) {
            *error = QStringLiteral("Неверное значение %1 \"%2\" (допустимо: %3).")
                         .arg(name, value, QString::fromUtf8(option->values));
            return false;
        }
    }
    return true;
}

QString LineOptions::helpText() {
    QString text;
    for (const Option& o : options) {
        text += QStringLiteral("  %1 %2\n")
                    .arg(QLatin1String(o.name), -12)
                    .arg(QString::fromUtf8(o.values));
    }
    const ConnectionSettings d;
    text += QStringLiteral("По умолчанию: порт %1, %2 бод, %3, %4 бит данных, чётность %5, "
                           "стоповых бит %6, тайм-аут %7 мс, адрес %8.\n")
                .arg(d.port)
                .arg(d.baudRate())
                .arg(d.protocolMode == 0 ? QStringLiteral("rtu") : QStringLiteral("ascii"))
                .arg(d.dataBits == 0 ? 7 : 8)
                .arg(QStringList{"none", "odd", "even"}.value(d.parity))
                .arg(d.stopBits + 1)
                .arg(d.timeout)
                .arg(d.slaveAddress);
    return text;
}

void LineOptions::applyDevice() const {
    // The documented override of a port's device; the process is the command's own.
    if (!device.isEmpty())
        qputenv(PortMap::environmentVariable(settings.port).toLocal8Bit(), device.toLocal8Bit());
}
