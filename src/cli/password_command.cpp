#include "password_command.h"

#include "core/password_store.h"

#include <QTextStream>

namespace {
const QString setOption = QStringLiteral("--set-password");
const QString resetOption = QStringLiteral("--reset-password");
} // namespace

namespace PasswordCommand {

bool isPasswordCommand(const QStringList& arguments) {
    return !arguments.isEmpty() &&
           (arguments.constFirst() == setOption || arguments.constFirst() == resetOption);
}

int run(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err) {
    PasswordStore::Which which;
    if (arguments.size() != 2 || !PasswordStore::parseWhich(arguments.at(1), &which)) {
        err << "usage: torvane --set-password user|setup|hidden   (new password on stdin)\n"
               "       torvane --reset-password user|setup|hidden\n";
        err.flush();
        return 2;
    }
    QString error;
    bool ok = false;
    if (arguments.constFirst() == resetOption) {
        ok = PasswordStore::resetPassword(which, &error);
    } else {
        // One line; a trailing carriage return from a Windows console is not part of it.
        QString password = in.readLine();
        if (password.endsWith(QLatin1Char('\r')))
            password.chop(1);
        ok = PasswordStore::setPassword(which, password, &error);
    }
    if (!ok) {
        err << "torvane: " << error << "\n";
        err.flush();
        return 1;
    }
    out << "torvane: " << arguments.at(1).toLower() << " password stored in "
        << PasswordStore::installationFile() << "\n";
    out.flush();
    return 0;
}

} // namespace PasswordCommand
