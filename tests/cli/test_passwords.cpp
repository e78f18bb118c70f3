// The access passwords: salted records only, defaults of the delivered installation, and the
// command that sets them.
#include "cli/password_command.h"
#include "core/password_store.h"
#include "core/program_folder.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

using Which = PasswordStore::Which;

class PasswordsTest : public ::testing::Test {
protected:
    PasswordsTest() { ProgramFolder::setOverride(dir.path()); }
    ~PasswordsTest() override { ProgramFolder::setOverride(QString()); }

    int command(const QStringList& args, const QString& input, QString* errors = nullptr) {
        QString in = input;
        QString out;
        QString err;
        QTextStream inStream(&in);
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int code = PasswordCommand::run(args, inStream, outStream, errStream);
        if (errors)
            *errors = err;
        return code;
    }

    QTemporaryDir dir;
};

TEST_F(PasswordsTest, KeyDerivationMatchesTheStandardTestVectors) {
    const struct {
        const char* what;
        QByteArray password;
        QByteArray salt;
        int iterations;
        int length;
        QByteArray hex;
    } cases[] = {
        {"RFC 7914, first 32 bytes", "passwd", "salt", 1, 32,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {"widely published vector", "password", "salt", 2, 32,
         "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        // Beyond the hash's block the key is hashed first; a stored record of a long password
        // depends on it.
        {"password longer than a block", QByteArray(100, 'x'), "salt", 3, 32,
         "59bfa49750dd5462ce38370a1e7abe0736ff334cf1c2f0d84f23a03435d660d1"},
        // The stored records' own count, UTF-8 text, a key longer than one hash.
        {"stored iteration count, two blocks", QStringLiteral("пароль").toUtf8(),
         QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"), 20000, 40,
         "cf4505ea39db3b3228dfaeb23b13cef6bcc281667ac1b8a9042e5bfb3825df21"
         "3f5100a5130e6976"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordStore::pbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex(),
                  c.hex)
            << c.what;
    }
}

TEST_F(PasswordsTest, DeliveredPasswordsWorkAndNothingElseDoes) {
    EXPECT_TRUE(PasswordStore::matches(Which::User, QStringLiteral("123")));
    EXPECT_TRUE(PasswordStore::matches(Which::Setup, QStringLiteral("456")));
    EXPECT_TRUE(PasswordStore::matches(Which::Hidden, QStringLiteral("torq")));
    EXPECT_FALSE(PasswordStore::matches(Which::Hidden, QStringLiteral("Torq")));
    EXPECT_FALSE(PasswordStore::matches(Which::User, QStringLiteral("456")));
    EXPECT_FALSE(PasswordStore::matches(Which::User, QString()));
    EXPECT_FALSE(PasswordStore::verifyRecord(QStringLiteral("plain$123"), QStringLiteral("123")));
}

TEST_F(PasswordsTest, TheCommandStoresASaltedRecordOnly) {
    QString errors;
    EXPECT_EQ(command({"--set-password", "setup"}, QStringLiteral("Sekret-77\n"), &errors), 0)
        << errors.toStdString();
    EXPECT_TRUE(PasswordStore::matches(Which::Setup, QStringLiteral("Sekret-77")));
    EXPECT_FALSE(PasswordStore::matches(Which::Setup, QStringLiteral("456")));
    EXPECT_TRUE(PasswordStore::matches(Which::User, QStringLiteral("123"))); // others untouched

    QFile file(PasswordStore::installationFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_FALSE(content.contains("Sekret-77"));
    EXPECT_TRUE(content.contains("pbkdf2-sha256"));

    // The same password set for another level gets a salt, and so a record, of its own.
    ASSERT_EQ(command({"--set-password", "user"}, QStringLiteral("Sekret-77\r\n")), 0);
    QSettings records(PasswordStore::installationFile(), QSettings::IniFormat);
    const QString user = records.value(QStringLiteral("Passwords/User")).toString();
    const QString setup = records.value(QStringLiteral("Passwords/Setup")).toString();
    EXPECT_TRUE(user.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_NE(user, setup);
    EXPECT_TRUE(PasswordStore::matches(Which::User, QStringLiteral("Sekret-77")));

    EXPECT_EQ(command({"--reset-password", "setup"}, QString()), 0);
    EXPECT_TRUE(PasswordStore::matches(Which::Setup, QStringLiteral("456")));
}

TEST_F(PasswordsTest, TheCommandRefusesBadRequests) {
    EXPECT_EQ(command({"--set-password", "admin"}, QStringLiteral("x\n")), 2);
    EXPECT_EQ(command({"--set-password"}, QStringLiteral("x\n")), 2);
    EXPECT_EQ(command({"--set-password", "user"}, QStringLiteral("\n")), 1); // empty password
    EXPECT_TRUE(PasswordStore::matches(Which::User, QStringLiteral("123")));
    EXPECT_TRUE(PasswordCommand::isPasswordCommand({"--set-password", "user"}));
    EXPECT_FALSE(PasswordCommand::isPasswordCommand({"schema.xml"}));
}

} // namespace
