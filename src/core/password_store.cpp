#include "password_store.h"

#include "core/program_folder.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

namespace {

using Which = PasswordStore::Which;

constexpr int iterationCount = 20000;
constexpr int saltLength = 16;
constexpr int hashLength = 32;

struct PasswordInfo {
    Which which;
    const char* name; // command-line name and settings key
    const char* key;
    // The delivered password, as a salted record only.
    const char* defaultRecord;
};

const PasswordInfo passwords[] = {
    {Which::User, "user", "Passwords/User",
     "pbkdf2-sha256$20000$FZL/NDx1d+TMwDs0cqLelg==$mhrADHDeaJ8OnarIoND8MbfUH8Vl9gKlt9rlRFOCaCg="},
    {Which::Setup, "setup", "Passwords/Setup",
     "pbkdf2-sha256$20000$MaTScuG1TRKwUhD6u82fZQ==$Gogk4XQDKtNesoIfjF6ZB1ePNwl5Y8BK/xbuclZLlTo="},
    {Which::Hidden, "hidden", "Passwords/Hidden",
     "pbkdf2-sha256$20000$ySyM1Ty2QVqdN4Zy7M4Tcw==$f32/bE0LPBSs/EhYgT/MG/CKdljeho7CCscp+/IYEWU="},
};

const PasswordInfo& infoOf(Which which) {
    for (const PasswordInfo& p : passwords) {
        if (p.which == which)
            return p;
    }
    return passwords[0];
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool writeRecord(const char* key, const QString& record, QString* error) {
    QSettings file(PasswordStore::installationFile(), QSettings::IniFormat);
    if (record.isEmpty())
        file.remove(QString::fromLatin1(key));
    else
        file.setValue(QString::fromLatin1(key), record);
    file.sync();
    if (file.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("не удалось записать файл ") + file.fileName();
        return false;
    }
    return true;
}

} // namespace

namespace PasswordStore {

bool parseWhich(const QString& name, Which* which) {
    for (const PasswordInfo& p : passwords) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            *which = p.which;
            return true;
        }
    }
    return false;
}

QString installationFile() {
    return ProgramFolder::installationFolder() + QStringLiteral("access.ini");
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              iterations, quint64(length));
}

QString makeRecord(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, hashLength);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyRecord(const QString& record, const QString& password) {
    const QStringList parts = record.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    return sameBytes(pbkdf2Sha256(password.toUtf8(), salt, iterations, expected.size()), expected);
}

bool matches(Which which, const QString& entered) {
    const PasswordInfo& info = infoOf(which);
    QSettings file(installationFile(), QSettings::IniFormat);
    const QString record =
        file.value(QString::fromLatin1(info.key), QString::fromLatin1(info.defaultRecord))
            .toString();
    return verifyRecord(record, entered);
}

bool setPassword(Which which, const QString& password, QString* error) {
    if (password.isEmpty()) {
        if (error)
            *error = QStringLiteral("пароль не может быть пустым");
        return false;
    }
    QByteArray salt(saltLength, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          saltLength / sizeof(quint32));
    return writeRecord(infoOf(which).key, makeRecord(password, salt, iterationCount), error);
}

bool resetPassword(Which which, QString* error) {
    return writeRecord(infoOf(which).key, QString(), error);
}

} // namespace PasswordStore
