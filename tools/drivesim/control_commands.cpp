/*
 * Turns one line of console text into an action on the simulated drive and the lines that answer
 * it. run() splits the line into words, matches the first one without regard to case, and works on
 * references to the model's storage and the slave's fault settings, so a change takes effect at
 * once. Where a branch tests the word count together with the name, a wrong count falls through to
 * a later error answer. Any line that has words gets an answer whose last line is built by ok() or
 * error(), which marks its end for the reader.
 */
#include "control_commands.h"

#include "drive_model.h"
#include "modbus_slave.h"

#include <QDateTime>

namespace {

QString ok(const QString& text = QString()) {
    return text.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + text;
}

QString error(const QString& text) {
    return QStringLiteral("error ") + text;
}

struct SpoilName {
    const char* name;
    ModbusSlave::Spoil spoil;
};
// run() compares these names with the lower-cased second word of the command, so an entry must be
// written in lower case to be found. The faults that take other arguments (delay, exception,
// burst) are matched separately.
const SpoilName spoilNames[] = {
    {"silent", ModbusSlave::Spoil::Silent},     {"corrupt", ModbusSlave::Spoil::Corrupt},
    {"truncate", ModbusSlave::Spoil::Truncate}, {"wrongslave", ModbusSlave::Spoil::WrongSlave},
    {"garbage", ModbusSlave::Spoil::Garbage},
};

} // namespace

// Both numbers are parsed into locals and stored after the last check, so a caller may pass
// pointers to live settings and keep them intact on failure. "4 20" gives 4 bytes and 20 ms; "257
// 0" is refused.
bool ControlCommands::parseBurst(const QStringList& parts, int* bytes, int* ms) {
    bool okBytes = false;
    bool okMs = false;
    // value() yields an empty string for a missing word, which toInt() rejects, so reading before
    // the size test does no harm.
    const int b = parts.value(0).toInt(&okBytes);
    const int m = parts.value(1).toInt(&okMs);
    if (parts.size() != 2 || !okBytes || !okMs || b < 0 || b > 256 || m < 0 || m > 1000)
        return false;
    *bytes = b;
    *ms = m;
    return true;
}

QString ControlCommands::help() {
    return QStringLiteral(
        "Commands on standard input (one a line; answers end with 'ok ...' or 'error ...'):\n"
        "  get ADDR|NAME            value of a register (unsigned) or coil\n"
        "  set ADDR|NAME VALUE      store a value, bypassing every rule of the drive\n"
        "  dump                     every cell: 'R addr value' and 'C addr value' lines\n"
        "  fault silent [N]         leave the next N requests (default: all) unanswered\n"
        "  fault corrupt [N]        answer with a broken CRC/LRC\n"
        "  fault truncate [N]       answer with the first half of the frame only\n"
        "  fault wrongslave [N]     answer under another slave address\n"
        "  fault garbage [N]        answer with bytes that form no frame\n"
        "  fault delay MS [N]       answer MS milliseconds late\n"
        "  fault exception ADDR CODE  answer CODE to every request that touches ADDR\n"
        "  fault burst BYTES MS     hand answers over in pieces of BYTES bytes, MS ms apart\n"
        "                           (fault burst 0 0: in one piece again)\n"
        "  fault clear              no more faults\n"
        "  hold ADDR|NAME VALUE     keep a register at VALUE against the drive's own movement\n"
        "  release ADDR|NAME|all    let held registers move again\n"
        "  status                   the status line: 'ok 000000 000 000'\n"
        "  status P VALUE|free      hold status position P (1..14, not 7 or 11) at a digit\n"
        "  clock YYYY-MM-DD HH:MM:SS  the drive's clock runs on from that moment\n"
        "  clock now                the drive's clock follows the computer's again\n"
        "                           (inputs: set LINn_State 0|1; outputs, clock: hold)\n"
        "  trip CODE                trip with a trip-history code (1..20)\n"
        "  reset                    clear the trips, as the Reset command does\n"
        "  stats                    requests, answered, ignored, broadcast\n"
        "  help                     this list\n"
        "  quit                     stop the simulator\n");
}

// Resolves a decimal number or a name to an address and tells through *coil which kind of cell it
// is. Callers take a negative result as "not found" and must test it before using the address.
int ControlCommands::address(const QString& token, bool* coil) const {
    const DriveStorage& s = m_model->storage();
    bool numeric = false;
    const int a = token.toInt(&numeric);
    // A number that is both a register and a coil address means the register here; such a coil can
    // be reached by its name.
    if (numeric) {
        *coil = !s.hasRegister(a) && s.hasCoil(a);
        return s.hasRegister(a) || s.hasCoil(a) ? a : -1;
    }
    *coil = s.isCoilName(token);
    return s.addressOf(token);
}

QStringList ControlCommands::run(const QString& line, bool* quit) {
    // simplified() turns tabs and runs of blanks into single spaces, so the word counts tested
    // below are reliable.
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An empty line gets an empty list, without even an "ok" line.
    if (w.isEmpty())
        return {};
    const QString cmd = w.first().toLower();
    DriveStorage& s = m_model->storage();
    ModbusSlave::Faults& f = m_slave->faults();

    if (cmd == QLatin1String("get") && w.size() == 2) {
        bool coil = false;
        const int a = address(w[1], &coil);
        if (a < 0)
            return {error(QStringLiteral("no such address"))};
        return {ok(QString::number(coil ? s.coil(a) : s.reg(a)))};
    }
    if (cmd == QLatin1String("set") && w.size() == 3) {
        bool coil = false;
        const int a = address(w[1], &coil);
        bool valid = false;
        // Base 0 follows the C notation: "0x1F" is 31 and "010" is 8. Addresses, in contrast, are
        // read as plain decimal.
        const int v = w[2].toInt(&valid, 0);
        if (a < 0)
            return {error(QStringLiteral("no such address"))};
        // The range joins signed and unsigned 16-bit values, so a negative number can be typed as
        // such: -1 passes and is stored as 65535 by the mask below.
        if (!valid || v < -32768 || v > 65535)
            return {error(QStringLiteral("bad value"))};
        // This goes straight to the storage, past DriveModel::execute(), so neither check() nor
        // afterWrite() runs. A register that tick() computes gets overwritten at the next tick;
        // "hold" is the command for those.
        if (coil)
            s.setCoil(a, quint8(v ? 1 : 0));
        else
            s.setReg(a, quint16(v & 0xFFFF));
        return {ok()};
    }
    if (cmd == QLatin1String("dump")) {
        QStringList out;
        // The local copy keeps begin() and end() on one container and lets the last line give the
        // number of cells listed.
        const auto regs = s.registers();
        for (auto it = regs.begin(); it != regs.end(); ++it)
            out << QStringLiteral("R %1 %2").arg(it.key()).arg(it.value());
        const auto coils = s.coils();
        for (auto it = coils.begin(); it != coils.end(); ++it)
            out << QStringLiteral("C %1 %2").arg(it.key()).arg(it.value());
        out << ok(QString::number(regs.size() + coils.size()));
        return out;
    }
    if (cmd == QLatin1String("fault") && w.size() >= 2) {
        const QString kind = w[1].toLower();
        // Reads the optional repeat count at the given word. Without the word the result is -1,
        // standing for no limit; with it the number must be above zero, so "fault silent 3" gives
        // 3 and "fault silent 0" is refused.
        auto count = [&](int index, bool* valid) {
            if (w.size() <= index) {
                *valid = true;
                return -1;
            }
            const int n = w[index].toInt(valid);
            *valid = *valid && n > 0;
            return n;
        };
        bool valid = false;
        for (const SpoilName& sn : spoilNames) {
            if (kind == QLatin1String(sn.name) && w.size() <= 3) {
                const int n = count(2, &valid);
                if (!valid)
                    return {error(QStringLiteral("bad count"))};
                // There is one spoil setting, so a new kind replaces the previous one together
                // with its count. Delay, exceptions and burst are separate fields and stay as they
                // are.
                f.spoil = sn.spoil;
                f.spoilCount = n;
                return {ok()};
            }
        }
        if (kind == QLatin1String("delay") && (w.size() == 3 || w.size() == 4)) {
            const int ms = w[2].toInt(&valid);
            if (!valid || ms < 0)
                return {error(QStringLiteral("bad delay"))};
            const int n = count(3, &valid);
            if (!valid)
                return {error(QStringLiteral("bad count"))};
            f.delayMs = ms;
            // A delay of 0 switches the fault off: the count becomes 0 whatever N was given.
            f.delayCount = ms == 0 ? 0 : n;
            return {ok()};
        }
        if (kind == QLatin1String("exception") && w.size() == 4) {
            bool addrValid = false;
            bool codeValid = false;
            const int a = w[2].toInt(&addrValid);
            const int code = w[3].toInt(&codeValid);
            if (!addrValid || !codeValid || a < 0 || a > 0xFFFF || code < 0 || code > 127)
                return {error(QStringLiteral("bad address or code"))};
            // Code 0 withdraws the exception for that address. The address is checked for its
            // 16-bit range alone, not for being present in the drive.
            if (code == 0)
                f.exceptions.remove(a);
            else
                f.exceptions.insert(a, code);
            return {ok()};
        }
        if (kind == QLatin1String("burst") && w.size() == 4) {
            // The pointers lead into the live settings; this works because parseBurst() leaves
            // them untouched when it returns false.
            if (!parseBurst(w.mid(2), &f.burstBytes, &f.burstMs))
                return {error(QStringLiteral("bad burst"))};
            return {ok()};
        }
        if (kind == QLatin1String("clear") && w.size() == 2) {
            // Assigning a fresh object through the reference resets the spoil, delay, exceptions
            // and burst together.
            f = ModbusSlave::Faults();
            return {ok()};
        }
        return {error(QStringLiteral("unknown fault"))};
    }
    if (cmd == QLatin1String("hold") && w.size() == 3) {
        bool coil = false;
        const int a = address(w[1], &coil);
        bool valid = false;
        const int v = w[2].toInt(&valid, 0);
        // Coils are refused because the model puts held values back with setReg().
        if (a < 0 || coil)
            return {error(QStringLiteral("no such register"))};
        if (!valid || v < -32768 || v > 65535)
            return {error(QStringLiteral("bad value"))};
        m_model->hold(a, quint16(v & 0xFFFF));
        return {ok()};
    }
    if (cmd == QLatin1String("release") && w.size() == 2) {
        if (w[1].toLower() == QLatin1String("all")) {
            // release() takes a negative address as "let go of everything".
            m_model->release(-1);
            return {ok()};
        }
        bool coil = false;
        const int a = address(w[1], &coil);
        // This test also keeps an unknown name from reaching release() as a negative address,
        // which would drop all the holds.
        if (a < 0 || coil)
            return {error(QStringLiteral("no such register"))};
        m_model->release(a);
        return {ok()};
    }
    if (cmd == QLatin1String("status") && w.size() == 1) {
        QString line;
        // Positions 7 and 11 print as blanks, which gives the groups of six, three and three
        // digits.
        for (int p = 1; p <= 14; ++p) {
            if (p == 7 || p == 11) {
                line += QLatin1Char(' ');
                continue;
            }
            // The low four bits become one upper-case hex digit, so a register holding 10 shows as
            // "A".
            line += QString::number(s.reg(QStringLiteral("Status%1").arg(p)) & 0xF, 16).toUpper();
        }
        return {ok(line)};
    }
    if (cmd == QLatin1String("status") && w.size() == 3) {
        bool valid = false;
        const int p = w[1].toInt(&valid);
        // Apart from the two gaps, a position is accepted if the name built from it resolves to an
        // address.
        const int a =
            valid && p != 7 && p != 11 ? s.addressOf(QStringLiteral("Status%1").arg(p)) : -1;
        if (a < 0)
            return {error(QStringLiteral("no such status position"))};
        if (w[2].toLower() == QLatin1String("free")) {
            m_model->release(a);
            return {ok()};
        }
        // The digit is read as hex, matching the way the status line prints it.
        const int v = w[2].toInt(&valid, 16);
        if (!valid || v < 0 || v > 15)
            return {error(QStringLiteral("bad digit"))};
        m_model->hold(a, quint16(v));
        return {ok()};
    }
    if (cmd == QLatin1String("clock") && w.size() == 2 && w[1].toLower() == QLatin1String("now")) {
        // A default QDateTime is invalid, and setClock() takes that as the order to follow the
        // computer's clock again.
        m_model->setClock(QDateTime());
        return {ok()};
    }
    if (cmd == QLatin1String("clock") && w.size() == 3) {
        // The split made two words of date and time; they are joined by one space again to fit the
        // format.
        const QDateTime at = QDateTime::fromString(w[1] + QLatin1Char(' ') + w[2],
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid())
            return {error(QStringLiteral("bad date or time"))};
        m_model->setClock(at);
        return {ok()};
    }
    if (cmd == QLatin1String("trip") && w.size() == 2) {
        // Text that is no number becomes 0, which is not in the model's trip table and so gets the
        // same error as an unknown code.
        return {m_model->trip(w[1].toInt()) ? ok() : error(QStringLiteral("unknown trip code"))};
    }
    if (cmd == QLatin1String("reset") && w.size() == 1) {
        m_model->resetTrips();
        return {ok()};
    }
    if (cmd == QLatin1String("stats") && w.size() == 1) {
        const ModbusSlave::Stats& st = m_slave->stats();
        return {ok(QStringLiteral("requests=%1 answered=%2 ignored=%3 broadcast=%4")
                       .arg(st.requests)
                       .arg(st.answered)
                       .arg(st.ignored)
                       .arg(st.broadcast))};
    }
    if (cmd == QLatin1String("help")) {
        QStringList out = help().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        out << ok();
        return out;
    }
    if (cmd == QLatin1String("quit")) {
        // *quit is written here and nowhere else, so the caller has to set it to false beforehand.
        if (quit)
            *quit = true;
        return {ok()};
    }
    return {error(QStringLiteral("unknown command; try 'help'"))};
}
