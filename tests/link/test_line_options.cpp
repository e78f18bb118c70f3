// The line options of the drive commands: argument lists to settings, or the error that names
// what was wrong.
#include "link/line_options.h"

#include <gtest/gtest.h>

namespace {

TEST(LineOptions, ArgumentListsGiveSettingsOrAClearError) {
    const ConnectionSettings defaults;
    const auto with = [&](const std::function<void(LineOptions&)>& change) {
        LineOptions line;
        line.settings = defaults;
        change(line);
        return line;
    };
    struct Case {
        const char* what;
        QStringList arguments;
        bool ok;
        LineOptions line;   // when ok
        QStringList rest;   // when ok
        QString errorStart; // when not
    } cases[] = {
        {"nothing: the dialog's defaults", {}, true, with([](LineOptions&) {}), {}, ""},
        {"a port number",
         {"--port", "3", "out.xml"},
         true,
         with([](LineOptions& l) { l.settings.port = 3; }),
         {"out.xml"},
         ""},
        {"a device stands behind port 1",
         {"--port", "/dev/ttyUSB0"},
         true,
         with([](LineOptions& l) { l.device = "/dev/ttyUSB0"; }),
         {},
         ""},
        {"every option, some as --name=value, others left in order",
         {"backup.xml", "--baud", "115200", "--framing=rtu", "--json", "--parity", "even",
          "--data-bits", "7", "--stop-bits=1", "--timeout", "300", "--address", "7"},
         true,
         with([](LineOptions& l) {
             l.settings.baudIndex = 11;
             l.settings.protocolMode = 0;
             l.settings.parity = 2;
             l.settings.dataBits = 0;
             l.settings.stopBits = 0;
             l.settings.timeout = 300;
             l.settings.slaveAddress = 7;
         }),
         {"backup.xml", "--json"},
         ""},
        {"ASCII in capitals", {"--framing", "ASCII"}, true, with([](LineOptions&) {}), {}, ""},
        {"a Modbus TCP gateway",
         {"--tcp", "10.0.0.5:1502", "--address", "3"},
         true,
         with([](LineOptions& l) {
             l.kind = LineOptions::Kind::Tcp;
             l.settings.line = ConnectionSettings::Tcp;
             l.settings.tcpHost = "10.0.0.5";
             l.settings.tcpPort = 1502;
             l.settings.tcpFraming = ConnectionSettings::ModbusTcp;
             l.settings.slaveAddress = 3;
         }),
         {},
         ""},
        {"RTU frames over TCP to an IPv6 host",
         {"--tcp-rtu=[::1]:502"},
         true,
         with([](LineOptions& l) {
             l.kind = LineOptions::Kind::Tcp;
             l.settings.line = ConnectionSettings::Tcp;
             l.settings.tcpHost = "::1";
             l.settings.tcpPort = 502;
             l.settings.tcpFraming = ConnectionSettings::RtuOverTcp;
         }),
         {},
         ""},
        {"a TCP host without its port",
         {"--tcp", "gateway"},
         false,
         {},
         {},
         "Неверное значение --tcp"},
        {"a TCP port out of range",
         {"--tcp-rtu", "gateway:70000"},
         false,
         {},
         {},
         "Неверное значение --tcp-rtu"},
        {"port 9", {"--port", "9"}, false, {}, {}, "Неверное значение --port \"9\""},
        {"a rate no port has", {"--baud", "1234"}, false, {}, {}, "Неверное значение --baud"},
        {"framing", {"--framing", "tcp"}, false, {}, {}, "Неверное значение --framing"},
        {"parity", {"--parity", "mark"}, false, {}, {}, "Неверное значение --parity"},
        {"data bits", {"--data-bits", "9"}, false, {}, {}, "Неверное значение --data-bits"},
        {"stop bits", {"--stop-bits", "0"}, false, {}, {}, "Неверное значение --stop-bits"},
        {"time-out too short", {"--timeout", "299"}, false, {}, {}, "Неверное значение --timeout"},
        {"time-out too long", {"--timeout", "10001"}, false, {}, {}, "Неверное значение --timeout"},
        {"address 0", {"--address", "0"}, false, {}, {}, "Неверное значение --address"},
        {"address 248", {"--address", "248"}, false, {}, {}, "Неверное значение --address"},
        {"not a number", {"--address", "seven"}, false, {}, {}, "Неверное значение --address"},
        {"value missing at the end", {"--port"}, false, {}, {}, "Не указано значение --port"},
        {"empty device", {"--port="}, false, {}, {}, "Неверное значение --port"},
    };
    for (const Case& c : cases) {
        LineOptions line;
        QStringList rest;
        QString error;
        const bool ok = LineOptions::parse(c.arguments, &line, &rest, &error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error.toStdString();
        if (ok && c.ok) {
            EXPECT_TRUE(line == c.line) << c.what;
            EXPECT_EQ(rest, c.rest) << c.what;
        } else if (!ok) {
            EXPECT_TRUE(error.startsWith(c.errorStart)) << c.what << ": " << error.toStdString();
        }
    }
}

// scan chooses the addresses itself: --address is not taken as a line option there.
TEST(LineOptions, AddressLeftToTheCommandWhenNotAllowed) {
    LineOptions line;
    QStringList rest;
    QString error;
    ASSERT_TRUE(LineOptions::parse({"--address", "7", "--port", "2"}, &line, &rest, &error, false));
    EXPECT_EQ(rest, (QStringList{"--address", "7"}));
    EXPECT_EQ(line.settings.slaveAddress, ConnectionSettings().slaveAddress);
    EXPECT_EQ(line.settings.port, 2);
}

} // namespace
