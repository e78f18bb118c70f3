#include "live/cyclogram_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CyclogramFileTest, ReadsRowsWithPointOrCommaDecimals) {
    CyclogramTable table;
    QString error;
    ASSERT_TRUE(CyclogramFile::parse(QStringLiteral("1 100,5 2000 2\n\n2\t-0.25  0 0\r\n"),
                                     QStringLiteral("c.cgm"), &table, &error))
        << error.toStdString();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_DOUBLE_EQ(table.rows[0][1], 100.5);
    EXPECT_DOUBLE_EQ(table.rows[0][2], 2000.0);
    EXPECT_DOUBLE_EQ(table.rows[0][3], 2.0);
    EXPECT_DOUBLE_EQ(table.rows[1][1], -0.25);
}

TEST(CyclogramFileTest, ExtraColumnsAreKeptWhenEveryLineHasThem) {
    CyclogramTable table;
    QString error;
    ASSERT_TRUE(CyclogramFile::parse(QStringLiteral("1 10 5 2 7\n2 0 0 0 8\n"),
                                     QStringLiteral("c.cgm"), &table, &error));
    EXPECT_EQ(table.columnCount(), 5);
}

// Users' files: each fault is refused with the file and the line named, and the table the
// caller holds is left as it was.
TEST(CyclogramFileTest, BadFilesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* mustContain; // besides the file name
    } cases[] = {
        {"1 100 2000 2\n2 0 0\n", "строка 2"},       // fewer values than the first line
        {"1 100 2000 2\n2 0 0 0 9\n", "строка 2"},   // more values than the first line
        {"1 100 2000 2\n2 abc 0 0\n", "\"abc\""},    // not a number
        {"1 100 2000 2\n2 1e999 0 0\n", "строка 2"}, // not a finite number
        {"1 100 2000 3\n2 0 0 0\n", "строка 1"},     // next step past the last row
        {"1 100 2000 -1\n2 0 0 0\n", "строка 1"},    // negative next step
        {"1 100 2000 1.5\n2 0 0 0\n", "строка 1"},   // fractional next step
        {"1 100 -5 2\n2 0 0 0\n", "строка 1"},       // negative time
        {"1 100 2000\n", "строка 1"},                // first line too short to play
        {"\n \n", "пуст"},                           // no rows at all
    };
    for (const Case& c : cases) {
        CyclogramTable table;
        table.rows = {{9, 9, 9, 9}};
        QString error;
        EXPECT_FALSE(CyclogramFile::parse(QString::fromUtf8(c.text), QStringLiteral("x/p.cgm"),
                                          &table, &error))
            << c.text;
        EXPECT_TRUE(error.contains(QStringLiteral("x/p.cgm"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mustContain))) << error.toStdString();
        ASSERT_EQ(table.rowCount(), 1) << c.text;
        EXPECT_EQ(table.rows[0][0], 9.0);
    }
}

// What the drive must not be sent: speeds beyond the reference's limits (a 1e10 об/мин row
// became a reversed pair at the drive), and rows that loop without any time passing (a burst
// of writes the line cannot carry).
TEST(CyclogramFileTest, ProfilesTheDriveCannotFollowAreRefused) {
    const CyclogramFile::SpeedLimits limits{-3000.0, 3000.0};
    struct Case {
        const char* text;
        bool plays;
        const char* mustContain;
    } cases[] = {
        {"1 1e10 300 2\n2 0 0 0\n", false, "строка 1"},
        {"1 100 300 2\n2 -3000,5 300 1\n", false, "строка 2"},
        {"1 3000 300 2\n2 -3000 300 0\n", true, ""},
        // The last row's speed is never sent: the profile ends with 0.
        {"1 100 300 2\n2 99999 0 0\n", true, ""},
        {"1 100 0 1\n", false, "строка 1"},
        {"1 100 0 2\n2 200 0 3\n3 300 0 2\n", false, "строка 2"},
        // Zero-time rows inside a loop that takes time are fine.
        {"1 100 0 2\n2 200 5 1\n", true, ""},
        {"1 100 0 2\n2 200 0 0\n", true, ""},
    };
    for (const Case& c : cases) {
        CyclogramTable table;
        QString error;
        EXPECT_EQ(CyclogramFile::parse(QString::fromUtf8(c.text), QStringLiteral("p.cgm"), &table,
                                       &error, &limits),
                  c.plays)
            << c.text << error.toStdString();
        if (!c.plays) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.mustContain))) << error.toStdString();
        }
    }
    // Without limits only the register and the loop checks remain for the engine and the file.
    CyclogramTable table;
    QString error;
    EXPECT_TRUE(CyclogramFile::parse(QStringLiteral("1 1e10 300 2\n2 0 0 0\n"),
                                     QStringLiteral("p.cgm"), &table, &error));
}

// A huge word or file is refused quickly, and the message quotes only the start of the word.
TEST(CyclogramFileTest, HugeInputGivesAShortMessage) {
    CyclogramTable table;
    QString error;
    const QString word(1000000, QLatin1Char('x'));
    EXPECT_FALSE(CyclogramFile::parse(QStringLiteral("1 ") + word + QStringLiteral(" 300 0\n"),
                                      QStringLiteral("p.cgm"), &table, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("строка 1"))) << error.left(200).toStdString();
    EXPECT_LT(error.size(), 200);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.cgm"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray line("1 100 300 1\n");
    for (qint64 written = 0; written <= CyclogramFile::MaxFileBytes; written += line.size())
        f.write(line);
    f.close();
    EXPECT_FALSE(CyclogramFile::read(path, &table, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("слишком велик"))) << error.toStdString();
}

TEST(CyclogramFileTest, MissingFileIsNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.cgm"));
    CyclogramTable table;
    QString error;
    EXPECT_FALSE(CyclogramFile::read(path, &table, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

TEST(CyclogramFileTest, DeliveredProfilePlaysWithinItsTable) {
    CyclogramTable table;
    QString error;
    ASSERT_TRUE(CyclogramFile::read(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/cyclogram.cgm"),
                                    &table, &error))
        << error.toStdString();
    EXPECT_GE(table.columnCount(), CyclogramFile::RequiredColumns);
    // Following the next-row numbers from the first row ends at a 0 within the table's length.
    int step = 1;
    int played = 0;
    while (step != 0 && played <= table.rowCount()) {
        step = int(table.rows.at(step - 1).at(3));
        ++played;
    }
    EXPECT_EQ(step, 0);
}

} // namespace
