#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// "Port 1" .. "Port 8" of the connection settings stand for device paths: by default COMn on
// Windows and elsewhere the serial ports the system reports, in order; a per-port value in the
// settings store ("Ports/Port<n>") overrides that, and the environment variable TORVANE_PORT<n>
// overrides both, so that a simulated drive on a pseudo-terminal can stand in for a real one.
namespace PortMap {

constexpr int FirstPort = 1;
constexpr int LastPort = 8;

enum class Source { None, System, Settings, Environment };

struct Entry {
    QString device; // empty when the port stands for nothing
    Source source = Source::None;
};

// The device behind port n (1..8). The settings are the program's default store unless given.
Entry entry(int port, const QSettings* settings = nullptr);
inline QString devicePath(int port, const QSettings* settings = nullptr) {
    return entry(port, settings).device;
}

// What the connection dialog shows beside "Port n": the device, or a dash when there is none.
QString describe(int port, const QSettings* settings = nullptr);

enum class Platform { Unix, Windows };
Platform hostPlatform();
// The device port n stands for when nothing overrides it: "COMn" on Windows (what the drive's
// users know their adapters by), otherwise the n-th of the system's serial ports in a fixed
// order (shorter names first, then by name), or nothing.
QString systemDevice(int port, Platform platform, QStringList systemPorts);
// Whether a device must exist as a file before it is opened (not so for Windows' COMn names).
bool devicesAreFiles(Platform platform);

// Settings key and environment variable of port n.
QString settingsKey(int port);
QString environmentVariable(int port);

} // namespace PortMap
