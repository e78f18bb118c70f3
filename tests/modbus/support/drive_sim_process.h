#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// torvane-drivesim on a pseudo-terminal, started for one test and stopped with it.
class DriveSimProcess {
public:
    struct Config {
        QString type = QStringLiteral("VIC");
        int size = 4;
        QString mode = QStringLiteral("rtu");
        int address = 1;
        int baud = 19200;
        bool emulateBaud = false;
        // Served over TCP on a free port of 127.0.0.1 instead of a pseudo-terminal:
        // SerialLine::Tcp (Modbus TCP) or SerialLine::Rtu (RTU over TCP); -1: not.
        int tcpFraming = -1;
        // Several drives on the line ("1:VIC:4,7:SIO:2") in place of type, size and address.
        QString drives;
        QStringList extra;
    };

    DriveSimProcess();
    explicit DriveSimProcess(const Config& config);
    ~DriveSimProcess();

    // Starts the simulator and waits for its ready line; false with *error otherwise.
    bool start(QString* error);
    // The symbolic link a master opens; also published as TORVANE_PORT<port> by usePort().
    QString portPath() const { return m_dir.path() + QStringLiteral("/drive"); }
    void usePort(int port) const;
    // The TCP port it serves on, once started (Config::tcpFraming).
    int tcpPort() const { return m_tcpPort; }

    // Runs a control command; the answer lines, the last one "ok ..." or "error ...".
    QStringList command(const QString& line, int timeoutMs = 5000);
    // The text after "ok" of a command that must succeed (a test failure otherwise).
    QString ok(const QString& line);
    int get(const QString& addressOrName);
    void set(const QString& addressOrName, int value);
    // The same for the drive at a slave address of a line with several drives.
    QString ok(int slave, const QString& line) {
        return ok(QStringLiteral("@%1 %2").arg(slave).arg(line));
    }

    // Ends the process the hard way, as a pulled adapter would end the line.
    void kill();
    QProcess& process() { return m_process; }

    const Config& config() const { return m_config; }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    static QString executable();

private:
    bool readLine(QString* line, int timeoutMs);

    Config m_config;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_out;
    int m_tcpPort = 0;
};
