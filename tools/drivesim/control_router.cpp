/*
 * Passes a console line to one of several drives. add() registers them in order; run() then looks
 * at how the line starts: "@" leads to runAt() for a single command, "drive" to select(), and
 * anything else to the drive at m_selected, which select() alone changes. The router stores plain
 * pointers and does not delete them, so the command objects must outlive it.
 */
#include "control_router.h"

#include "control_commands.h"

void ControlRouter::add(int address, ControlCommands* commands) {
    m_drives.append({address, commands});
}

// If two entries share an address, the first one added is found; select() behaves the same way.
ControlCommands* ControlRouter::find(int address) const {
    for (const Entry& e : m_drives) {
        if (e.address == address)
            return e.commands;
    }
    return nullptr;
}

QString ControlRouter::help() {
    return QStringLiteral(
        "With several drives (--drives) a command goes to the selected drive:\n"
        "  drive                    the selected drive's address and every address on the line\n"
        "  drive N                  select the drive at address N (the first one at the start)\n"
        "  @N COMMAND               run one command on the drive at address N\n");
}

QStringList ControlRouter::runAt(const QString& text, bool* quit) {
    const int space = text.indexOf(QLatin1Char(' '));
    bool valid = false;
    // For "@12 get 5" the space is at index 3, so two characters from index 1 give 12. Without a
    // space, length -1 takes the rest of the text and the drive receives an empty command.
    const int address = text.mid(1, space < 0 ? -1 : space - 1).toInt(&valid);
    ControlCommands* target = valid ? find(address) : nullptr;
    if (!target)
        return {QStringLiteral("error no drive at that address")};
    return target->run(space < 0 ? QString() : text.mid(space + 1), quit);
}

QStringList ControlRouter::select(const QStringList& words) {
    if (words.size() == 1) {
        QStringList all;
        for (const Entry& e : m_drives)
            all << QString::number(e.address);
        return {QStringLiteral("ok %1 of %2")
                    .arg(m_drives.at(m_selected).address)
                    .arg(all.join(QLatin1Char(',')))};
    }
    bool valid = false;
    // With too many words valid stays false, the loop is skipped and the error answer follows.
    const int address = words.size() == 2 ? words[1].toInt(&valid) : 0;
    for (int i = 0; valid && i < m_drives.size(); ++i) {
        if (m_drives.at(i).address == address) {
            m_selected = i;
            return {QStringLiteral("ok %1").arg(address)};
        }
    }
    return {QStringLiteral("error no drive at that address")};
}

QStringList ControlRouter::run(const QString& line, bool* quit) {
    const QString text = line.trimmed();
    // This guards the at(m_selected) calls below and in select(), which need at least one drive.
    if (m_drives.isEmpty())
        return {QStringLiteral("error no drive")};
    if (text.startsWith(QLatin1Char('@')))
        return runAt(text, quit);
    const QStringList w = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = w.isEmpty() ? QString() : w.first().toLower();
    if (first == QLatin1String("drive"))
        return select(w);
    QStringList out = m_drives.at(m_selected).commands->run(text, quit);
    if (first == QLatin1String("help") && m_drives.size() > 1)
        out = help().split(QLatin1Char('\n'), Qt::SkipEmptyParts) + out;
    return out;
}
