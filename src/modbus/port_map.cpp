#include "port_map.h"

#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>

namespace PortMap {

namespace {

QStringList systemPorts() {
    QStringList paths;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        paths << info.systemLocation();
    return paths;
}

} // namespace

Platform hostPlatform() {
#ifdef Q_OS_WIN
    return Platform::Windows;
#else
    return Platform::Unix;
#endif
}

QString systemDevice(int port, Platform platform, QStringList ports) {
    if (port < FirstPort || port > LastPort)
        return {};
    if (platform == Platform::Windows)
        return QStringLiteral("COM%1").arg(port);
    // The system lists them in no fixed order; sort so that "Port 1" stays the same device.
    std::sort(ports.begin(), ports.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return port - 1 < ports.size() ? ports.at(port - 1) : QString();
}

bool devicesAreFiles(Platform platform) {
    return platform != Platform::Windows;
}

QString settingsKey(int port) {
    return QStringLiteral("Ports/Port%1").arg(port);
}

QString environmentVariable(int port) {
    return QStringLiteral("TORVANE_PORT%1").arg(port);
}

Entry entry(int port, const QSettings* settings) {
    Entry e;
    if (port < FirstPort || port > LastPort)
        return e;
    const QString env = qEnvironmentVariable(environmentVariable(port).toLatin1().constData());
    if (!env.isEmpty())
        return {env, Source::Environment};
    QSettings defaults;
    const QSettings& store = settings ? *settings : defaults;
    const QString configured = store.value(settingsKey(port)).toString();
    if (!configured.isEmpty())
        return {configured, Source::Settings};
    const Platform platform = hostPlatform();
    const QString device =
        systemDevice(port, platform, platform == Platform::Windows ? QStringList() : systemPorts());
    if (!device.isEmpty())
        return {device, Source::System};
    return e;
}

QString describe(int port, const QSettings* settings) {
    const Entry e = entry(port, settings);
    return e.device.isEmpty() ? QStringLiteral("—") : e.device;
}

} // namespace PortMap
