// Where the program finds its system files and keeps user schemas: the program folder as the
// build lays it out, and an installation under a prefix whose folders the program must not
// write.
#include "core/program_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList entriesBelow(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    return entries;
}

// A prefix with bin/ as the program folder and a home of its own, so that the user's
// documents folder is the test's and not the machine's.
class ProgramFolderTest : public ::testing::Test {
protected:
    ProgramFolderTest()
        : oldHome(qgetenv("HOME")), oldConfig(qgetenv("XDG_CONFIG_HOME")),
          prefix(root.path() + QStringLiteral("/prefix")),
          home(root.path() + QStringLiteral("/home")) {
        QDir().mkpath(prefix + QStringLiteral("/bin"));
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
        ProgramFolder::setOverride(prefix + QStringLiteral("/bin"));
    }
    ~ProgramFolderTest() override {
        ProgramFolder::setOverride(QString());
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    void makeFolder(const QString& relative) const {
        ASSERT_TRUE(QDir().mkpath(prefix + QLatin1Char('/') + relative));
    }
    QString native(const QString& path) const {
        return QDir::toNativeSeparators(QDir::cleanPath(path));
    }

    QByteArray oldHome;
    QByteArray oldConfig;
    QTemporaryDir root;
    QString prefix;
    QString home;
};

TEST_F(ProgramFolderTest, SysFilesBesideTheExecutableWinOverAnInstalledLayout) {
    struct Case {
        const char* name;
        bool besideExecutable;
        bool installed;
        ProgramFolder::Layout layout;
        const char* sysFolder;
    };
    const Case cases[] = {
        {"build tree", true, false, ProgramFolder::Layout::ProgramFolder, "bin/SysFiles"},
        {"installed", false, true, ProgramFolder::Layout::Installed, "share/torvane/SysFiles"},
        {"both", true, true, ProgramFolder::Layout::ProgramFolder, "bin/SysFiles"},
        // Nothing anywhere: reported missing where the build puts them.
        {"neither", false, false, ProgramFolder::Layout::ProgramFolder, "bin/SysFiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(prefix + QStringLiteral("/bin/SysFiles")).removeRecursively();
        QDir(prefix + QStringLiteral("/share")).removeRecursively();
        if (c.besideExecutable)
            makeFolder(QStringLiteral("bin/SysFiles"));
        if (c.installed)
            makeFolder(QStringLiteral("share/torvane/SysFiles"));
        EXPECT_EQ(ProgramFolder::layout(), c.layout);
        const QString expected = native(prefix + QLatin1Char('/') + QLatin1String(c.sysFolder));
        EXPECT_EQ(ProgramFolder::sysFolder(), expected + QDir::separator());
        EXPECT_EQ(ProgramFolder::sysFile(QStringLiteral("def_VIC.stp")),
                  expected + QDir::separator() + QStringLiteral("def_VIC.stp"));
    }
}

TEST_F(ProgramFolderTest, TheProgramFolderKeepsSchemasAndPasswordsBesideTheExecutable) {
    makeFolder(QStringLiteral("bin/SysFiles"));
    makeFolder(QStringLiteral("share/torvane/SysFiles"));
    const QString bin = native(prefix + QStringLiteral("/bin")) + QDir::separator();
    EXPECT_EQ(ProgramFolder::dataFolder(), bin + QStringLiteral("DataFiles") + QDir::separator());
    EXPECT_EQ(ProgramFolder::installationFolder(), bin);
    // The build makes DataFiles/; asking for it does not.
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("DataFiles")));
    EXPECT_TRUE(entriesBelow(home).isEmpty());
}

TEST_F(ProgramFolderTest, InstalledSchemasGoToTheUsersDocumentsMadeOnFirstUse) {
    makeFolder(QStringLiteral("share/torvane/SysFiles"));
    const QStringList prefixBefore = entriesBelow(prefix);
    const QString expected = native(home + QStringLiteral("/Documents/Torvane"));
    ASSERT_FALSE(QFileInfo::exists(expected));

    EXPECT_EQ(ProgramFolder::dataFolder(), expected + QDir::separator());
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(ProgramFolder::dataFile(QStringLiteral("a.xml")),
              expected + QDir::separator() + QStringLiteral("a.xml"));
    // A second use finds the folder with what the user put there.
    QFile schema(ProgramFolder::dataFile(QStringLiteral("a.xml")));
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.close();
    EXPECT_EQ(ProgramFolder::dataFolder(), expected + QDir::separator());
    EXPECT_TRUE(QFileInfo::exists(expected + QStringLiteral("/a.xml")));

    EXPECT_EQ(ProgramFolder::installationFolder(),
              native(prefix + QStringLiteral("/etc/torvane")) + QDir::separator());
    // Nothing of the user's and nothing of the lookups lands under the prefix.
    EXPECT_EQ(entriesBelow(prefix), prefixBefore);
}

TEST_F(ProgramFolderTest, InstalledSchemasFollowTheUsersNamedDocumentsFolder) {
    makeFolder(QStringLiteral("share/torvane/SysFiles"));
    // A Russian desktop names the documents folder in its own language.
    QDir().mkpath(home + QStringLiteral("/.config"));
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n");
    dirs.close();
    EXPECT_EQ(ProgramFolder::dataFolder(),
              native(home + QStringLiteral("/Документы/Torvane")) + QDir::separator());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Documents")));
}

} // namespace
