#include "sim_options.h"

#include "control_commands.h"
#include "control_router.h"

#include "core/schema_types.h"

namespace {

struct ParityName {
    const char* name;
    int parity;
};
const ParityName parityNames[] = {{"none", 0}, {"odd", 1}, {"even", 2}};

// "7:SIO:2": false for anything else.
bool parseDrive(const QString& text, SimOptions::Drive* drive) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    bool okAddress = false;
    bool okSize = false;
    drive->address = parts[0].toInt(&okAddress);
    drive->powerSize = parts[2].toInt(&okSize);
    drive->schemaType = SchemaType::Unknown;
    for (SchemaType type : SchemaTypes::creatable) {
        if (SchemaTypes::shortName(type).compare(parts[1], Qt::CaseInsensitive) == 0)
            drive->schemaType = type;
    }
    return okAddress && okSize && drive->address >= 1 && drive->address <= 247 &&
           drive->schemaType != SchemaType::Unknown &&
           !SchemaTypes::sizeCode(drive->schemaType, drive->powerSize).isEmpty();
}

} // namespace

QString SimOptions::usage() {
    return QStringLiteral(
               "Usage: torvane-drivesim [options]\n"
               "A simulated frequency converter: a Modbus slave (RTU or ASCII) that serves the "
               "register map\nas the drive's storage and behaves like a running drive.\n\n"
               "Options:\n"
               "  --type SIO|VIC|VSC|VIO   drive type (default VIC)\n"
               "  --size N                 power size, one-based (default 4)\n"
               "  --mode rtu|ascii         framing (default rtu)\n"
               "  --address N              slave address 1..247 (default 1)\n"
               "  --drives ADDR:TYPE:SIZE[,ADDR:TYPE:SIZE...]\n"
               "                           several drives on the one line, each answering its\n"
               "                           own address (in place of --address, --type, --size)\n"
               "  --pty PATH               make a pseudo-terminal and a symbolic link PATH to it\n"
               "  --device DEV             serve an existing serial device instead\n"
               "  --tcp PORT               serve Modbus TCP on 127.0.0.1:PORT instead (0: any\n"
               "                           free port, named in the ready line); units 0 and 255\n"
               "                           reach the (first) drive, every client at once\n"
               "  --tcp-rtu PORT           serve RTU frames over TCP on 127.0.0.1:PORT instead\n"
               "  --baud N                 line rate (default 19200)\n"
               "  --parity none|odd|even   (default none)\n"
               "  --data-bits 7|8          (default 8)\n"
               "  --stop-bits 1|2          (default 1)\n"
               "  --emulate-baud           answer no faster than the wire would at that rate\n"
               "  --map PATH               register map (default SysFiles/Com_Param_Table.xml)\n"
               "  --template PATH|none     initial parameters (default SysFiles/def_<TYPE>.stp)\n"
               "  --firmware TEXT          firmware part of the release text (default from the\n"
               "                           template's SoftRelease, else 060315)\n"
               "  --tick MS                simulation step (default 20)\n"
               "  --silent | --corrupt | --truncate | --wrongslave | --garbage\n"
               "                           spoil every answer that way from the start\n"
               "  --delay MS               answer every request MS milliseconds late\n"
               "  --late-every N --late-ms MS  every N-th answer MS milliseconds late, those\n"
               "                           behind it held up\n"
               "  --duplicate MS           send every answer twice, MS milliseconds apart\n"
               "  --exception ADDR:CODE    answer CODE to requests touching ADDR (repeatable)\n"
               "  --burst BYTES:MS         hand every answer over in pieces of BYTES bytes, MS\n"
               "                           milliseconds apart, as a USB-serial adapter does\n"
               "  --help                   this text\n\n"
               "It prints a line containing 'ready' once it serves; the line before it,\n"
               "'torvane-drivesim line: mode=M baud=B data-bits=D parity=P stop-bits=S "
               "address=A',\n"
               "names what a master needs (as TORVANE_LINK gives it to the program); with\n"
               "several drives the address is the first one's, and a line\n"
               "'torvane-drivesim drive: address=A TYPE-SIZE-FIRMWARE' before it names each.\n\n") +
           ControlCommands::help() + ControlRouter::help();
}

// One branch per option, each short; to become a table of options when one is next added.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool SimOptions::parse(const QStringList& args, QString* error) {
    line.baudIndex = SerialLine::indexOfBaudRate(19200);
    line.dataBitsIndex = 1;
    line.stopBitsIndex = 0;
    line.parity = 0;
    int baud = 19200;
    bool oneDrive = false;
    drives.clear();
    auto value = [&](int& i, QString* out) {
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(args.at(i));
            return false;
        }
        *out = args.at(++i);
        return true;
    };
    auto number = [&](int& i, int low, int high, int* out) {
        QString text;
        if (!value(i, &text))
            return false;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < low || n > high) {
            *error = QStringLiteral("%1: %2 is not a number from %3 to %4")
                         .arg(args.at(i - 1), text)
                         .arg(low)
                         .arg(high);
            return false;
        }
        *out = n;
        return true;
    };
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        QString text;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
        } else if (a == QLatin1String("--drives")) {
            if (!value(i, &text))
                return false;
            for (const QString& item : text.split(QLatin1Char(','))) {
                Drive drive;
                if (!parseDrive(item, &drive)) {
                    *error = QStringLiteral("--drives: ADDR:TYPE:SIZE, not %1").arg(item);
                    return false;
                }
                for (const Drive& other : drives) {
                    if (other.address == drive.address) {
                        *error = QStringLiteral("--drives: address %1 twice").arg(drive.address);
                        return false;
                    }
                }
                drives.append(drive);
            }
        } else if (a == QLatin1String("--type")) {
            oneDrive = true;
            if (!value(i, &text))
                return false;
            schemaType = SchemaType::Unknown;
            for (SchemaType type : SchemaTypes::creatable) {
                if (SchemaTypes::shortName(type).compare(text, Qt::CaseInsensitive) == 0)
                    schemaType = type;
            }
            if (schemaType == SchemaType::Unknown) {
                *error = QStringLiteral("--type: unknown drive type %1").arg(text);
                return false;
            }
        } else if (a == QLatin1String("--size")) {
            oneDrive = true;
            if (!number(i, 1, 99, &powerSize))
                return false;
        } else if (a == QLatin1String("--mode")) {
            if (!value(i, &text))
                return false;
            if (text.compare(QLatin1String("rtu"), Qt::CaseInsensitive) == 0)
                protocol = SerialLine::Rtu;
            else if (text.compare(QLatin1String("ascii"), Qt::CaseInsensitive) == 0)
                protocol = SerialLine::Ascii;
            else {
                *error = QStringLiteral("--mode: rtu or ascii, not %1").arg(text);
                return false;
            }
        } else if (a == QLatin1String("--address")) {
            oneDrive = true;
            if (!number(i, 1, 247, &address))
                return false;
        } else if (a == QLatin1String("--pty")) {
            if (!value(i, &ptyPath))
                return false;
        } else if (a == QLatin1String("--tcp") || a == QLatin1String("--tcp-rtu")) {
            if (!number(i, 0, 65535, &tcpPort))
                return false;
            tcpFraming = a == QLatin1String("--tcp") ? SerialLine::Tcp : SerialLine::Rtu;
        } else if (a == QLatin1String("--device")) {
            if (!value(i, &device))
                return false;
        } else if (a == QLatin1String("--baud")) {
            if (!number(i, 50, 4000000, &baud))
                return false;
        } else if (a == QLatin1String("--parity")) {
            if (!value(i, &text))
                return false;
            line.parity = -1;
            for (const ParityName& p : parityNames) {
                if (text.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
                    line.parity = p.parity;
            }
            if (line.parity < 0) {
                *error = QStringLiteral("--parity: none, odd or even, not %1").arg(text);
                return false;
            }
        } else if (a == QLatin1String("--data-bits")) {
            int bits = 8;
            if (!number(i, 7, 8, &bits))
                return false;
            line.dataBitsIndex = bits == 7 ? 0 : 1;
        } else if (a == QLatin1String("--stop-bits")) {
            int bits = 1;
            if (!number(i, 1, 2, &bits))
                return false;
            line.stopBitsIndex = bits - 1;
        } else if (a == QLatin1String("--emulate-baud")) {
            emulateBaud = true;
        } else if (a == QLatin1String("--map")) {
            if (!value(i, &mapPath))
                return false;
        } else if (a == QLatin1String("--template")) {
            if (!value(i, &templatePath))
                return false;
        } else if (a == QLatin1String("--firmware")) {
            if (!value(i, &firmware))
                return false;
        } else if (a == QLatin1String("--tick")) {
            if (!number(i, 1, 10000, &tickMs))
                return false;
        } else if (a == QLatin1String("--silent") || a == QLatin1String("--corrupt") ||
                   a == QLatin1String("--truncate") || a == QLatin1String("--wrongslave") ||
                   a == QLatin1String("--garbage")) {
            spoil = a.mid(2);
        } else if (a == QLatin1String("--delay")) {
            if (!number(i, 0, 600000, &delayMs))
                return false;
        } else if (a == QLatin1String("--late-every")) {
            if (!number(i, 1, 1000000, &answerFaults.lateEvery))
                return false;
        } else if (a == QLatin1String("--late-ms")) {
            if (!number(i, 0, 600000, &answerFaults.lateMs))
                return false;
        } else if (a == QLatin1String("--duplicate")) {
            if (!number(i, 0, 60000, &answerFaults.duplicateMs))
                return false;
        } else if (a == QLatin1String("--exception")) {
            if (!value(i, &text))
                return false;
            const QStringList parts = text.split(QLatin1Char(':'));
            bool okAddr = false;
            bool okCode = false;
            const int addr = parts.value(0).toInt(&okAddr);
            const int code = parts.value(1).toInt(&okCode);
            if (parts.size() != 2 || !okAddr || !okCode || addr < 0 || addr > 0xFFFF || code < 1 ||
                code > 127) {
                *error = QStringLiteral("--exception: ADDR:CODE, not %1").arg(text);
                return false;
            }
            exceptions.insert(addr, code);
        } else if (a == QLatin1String("--burst")) {
            if (!value(i, &text))
                return false;
            if (!ControlCommands::parseBurst(text.split(QLatin1Char(':')), &burstBytes, &burstMs)) {
                *error = QStringLiteral("--burst: BYTES:MS, not %1").arg(text);
                return false;
            }
        } else {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
    }
    if (help)
        return true;
    if (!drives.isEmpty() && oneDrive) {
        *error = QStringLiteral("--drives or --address/--type/--size, not both");
        return false;
    }
    if (!drives.isEmpty() && drives.size() > 1 && !templatePath.isEmpty() &&
        templatePath != QLatin1String("none")) {
        // Each drive starts from its own type's template.
        *error = QStringLiteral("--template PATH is for one drive; with --drives only none");
        return false;
    }
    if (drives.isEmpty()) {
        drives.append({address, schemaType, powerSize});
    } else {
        address = drives.first().address;
        schemaType = drives.first().schemaType;
        powerSize = drives.first().powerSize;
    }
    if (SchemaTypes::sizeCode(schemaType, powerSize).isEmpty()) {
        *error = QStringLiteral("--size: %1 has no size %2")
                     .arg(SchemaTypes::shortName(schemaType))
                     .arg(powerSize);
        return false;
    }
    if (int(!ptyPath.isEmpty()) + int(!device.isEmpty()) + int(tcpFraming >= 0) != 1) {
        *error = QStringLiteral("give one of --pty PATH, --device DEV, --tcp PORT, --tcp-rtu PORT");
        return false;
    }
    if (tcpFraming >= 0 && protocol != SerialLine::Rtu) {
        *error = QStringLiteral("--tcp and --tcp-rtu carry RTU frames, not --mode ascii");
        return false;
    }
    // The line's own record only knows the twelve rates; timing works from any rate.
    line.protocol = protocol;
    const int index = SerialLine::indexOfBaudRate(baud);
    if (index < 0) {
        *error = QStringLiteral("--baud: %1 is not one of the drive's rates").arg(baud);
        return false;
    }
    line.baudIndex = index;
    return true;
}
