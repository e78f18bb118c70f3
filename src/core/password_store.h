#pragma once

#include <QByteArray>
#include <QString>

// The three passwords of the access levels are settings of the installation, kept only as
// salted PBKDF2-HMAC-SHA256 records ("pbkdf2-sha256$<iterations>$<salt>$<hash>", base64) in
// the file "access.ini" of the program folder. A password that the file does not set has its
// delivered default, itself kept only as such a record.
namespace PasswordStore {

enum class Which { User, Setup, Hidden };

// Which password a name stands for ("user", "setup", "hidden"); false for anything else.
bool parseWhich(const QString& name, Which* which);

// True when the entered text is the password, exactly (letter case included).
bool matches(Which which, const QString& entered);
// Stores a new salted record for the password. On failure *error says why.
bool setPassword(Which which, const QString& password, QString* error = nullptr);
// Forgets the installation's own record, so the default applies again.
bool resetPassword(Which which, QString* error = nullptr);

QString installationFile();

// Building blocks, public so that they can be checked against known values.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length);
QString makeRecord(const QString& password, const QByteArray& salt, int iterations);
bool verifyRecord(const QString& record, const QString& password);

} // namespace PasswordStore
