#include "test_program_folder.h"

#include "core/program_folder.h"
#include "core/schema_types.h"
#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void writeText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QByteArray readFixture(const QString& name) {
    QFile file(QStringLiteral(TORVANE_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

// Isnom limits are distinct per type and size, so a test can tell which entry was applied.
QByteArray nodesMaxList() {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NodesMaxList>\n";
    for (int type = 1; type <= 4; ++type) {
        out += "<T" + QByteArray::number(type) + ">\n";
        const int sizes = SchemaTypes::powerSizes(SchemaTypes::fromCode(type)).size();
        for (int size = 1; size <= sizes; ++size) {
            const QByteArray max = QByteArray::number(TestProgramFolder::isnomMax(type, size));
            out += " <S" + QByteArray::number(size) + "><Node name=\"Isnom\" Max=\"" + max +
                   "\" Def=\"" + max + "\"/><Node name=\"Extra\" Max=\"9\" Def=\"7\"/></S" +
                   QByteArray::number(size) + ">\n";
        }
        out += "</T" + QByteArray::number(type) + ">\n";
    }
    return out + "</NodesMaxList>\n";
}

const char registerMap[] =
    "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"Addr\" fieldtype=\"string\"/>"
    "<FIELD attrname=\"IsBit\" fieldtype=\"i2\"/><FIELD attrname=\"BitMask\" fieldtype=\"string\"/>"
    "<FIELD attrname=\"Flags\" fieldtype=\"string\"/><FIELD attrname=\"Name\" "
    "fieldtype=\"string\"/>"
    "<FIELD attrname=\"Name2\" fieldtype=\"string\"/><FIELD attrname=\"Scale\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"Desc\" fieldtype=\"string\"/></FIELDS>"
    "<PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" AUTOINCVALUE=\"3\"/></METADATA><ROWDATA>"
    "<ROW RowState=\"4\" ID=\"1\" Addr=\"8448\" IsBit=\"0\" Flags=\"1101000000\" Name=\"Nr\" "
    "Name2=\"Nr\" Scale=\"1.0\" Desc=\"Скорость\"/>"
    "<ROW RowState=\"4\" ID=\"2\" Addr=\"8704\" IsBit=\"0\" Flags=\"1000100000\" Name=\"Isnom1\" "
    "Name2=\"Isnom1\" Scale=\"0.1\" Desc=\"Ток\"/>"
    "</ROWDATA></DATAPACKET>\n";

const char chart[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1600\" height=\"850\">"
                     "<rect x=\"10\" y=\"10\" width=\"200\" height=\"100\" fill=\"none\" "
                     "stroke=\"black\"/></svg>\n";

} // namespace

TestProgramFolder::TestProgramFolder() {
    EXPECT_TRUE(m_dir.isValid());
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("SysFiles"));
    root.mkpath(QStringLiteral("DataFiles"));
    ProgramFolder::setOverride(m_dir.path());
    SettingsStore::setFile(settingsFile());

    const QByteArray stp = readFixture(QStringLiteral("template.stp"));
    for (int type = 1; type <= 4; ++type) {
        writeText(sysFile(SchemaTypes::templateFile(SchemaTypes::fromCode(type))),
                  QByteArray(stp).replace("@TYPE@", QByteArray::number(type)));
    }
    writeText(sysFile(QStringLiteral("NodesMaxList.xml")), nodesMaxList());
    writeText(sysFile(QStringLiteral("Com_Param_Table.xml")), registerMap);
    for (int type = 1; type <= 6; ++type)
        writeText(sysFile(SchemaTypes::chartFile(SchemaTypes::fromCode(type))), chart);
    writeText(sysFile(QStringLiteral("Chart_Empty.flc")), chart);
    writeText(sysFile(QStringLiteral("TORVANE.HLP")), readFixture(QStringLiteral("TORVANE.HLP")));
}

TestProgramFolder::~TestProgramFolder() {
    ProgramFolder::setOverride(QString());
    SettingsStore::setFile(QString());
}

QString TestProgramFolder::path() const {
    return ProgramFolder::path();
}
QString TestProgramFolder::sysFile(const QString& name) const {
    return ProgramFolder::sysFile(name);
}
QString TestProgramFolder::dataFile(const QString& name) const {
    return ProgramFolder::dataFile(name);
}
QString TestProgramFolder::settingsFile() const {
    return m_dir.filePath(QStringLiteral("settings.ini"));
}
void TestProgramFolder::removeSysFile(const QString& name) const {
    QFile::remove(sysFile(name));
}

void TestProgramFolder::useDeliveredSysFiles() const {
    const QDir delivered(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles"));
    for (const QString& name : delivered.entryList(QDir::Files)) {
        QFile::remove(sysFile(name));
        EXPECT_TRUE(QFile::copy(delivered.filePath(name), sysFile(name))) << name.toStdString();
    }
}

double TestProgramFolder::isnomMax(int type, int powerSize) {
    return type * 100 + powerSize;
}

QString TestProgramFolder::writeSchema(const QString& fileName, int type, int powerSize) const {
    QString path = QDir::isAbsolutePath(fileName) ? fileName : dataFile(fileName);
    QByteArray stp = readFixture(QStringLiteral("template.stp"));
    stp.replace("@TYPE@", QByteArray::number(type));
    stp.replace("<PowerSize>1</PowerSize>",
                "<PowerSize>" + QByteArray::number(powerSize) + "</PowerSize>");
    writeText(path, stp);
    return path;
}
