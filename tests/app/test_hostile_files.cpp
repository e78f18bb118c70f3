// Files made to hurt the schema window's load: each is refused with the load-failure message,
// and a register map with broken rows is listed by ID before the window gives up.
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "support/app_fixture.h"

#include <QFile>
#include <functional>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray mapRow(int id, const QByteArray& addr, const QByteArray& isBit,
                  const QByteArray& name2) {
    return "<ROW RowState=\"4\" ID=\"" + QByteArray::number(id) + "\" Addr=\"" + addr +
           "\" IsBit=\"" + isBit + "\" Flags=\"0010100000\" Name=\"" + name2 + "\" Name2=\"" +
           name2 + "\" Scale=\"0.1\"/>\n";
}

QByteArray mapPacket(const QByteArray& rows) {
    return "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA>"
           "<PARAMS AUTOINCVALUE=\"100\"/></METADATA><ROWDATA>\n" +
           rows + "</ROWDATA></DATAPACKET>\n";
}

QString loadFailure(const QString& path) {
    return QStringLiteral("Ошибка загрузки схемы из файла \"%1\" !").arg(path);
}

class HostileFilesTest : public AppTest {};

} // namespace

TEST_F(HostileFilesTest, ARegisterMapWithBrokenRowsIsListedAndTheSchemaDoesNotOpen) {
    const QString mapPath = folder.sysFile(QStringLiteral("Com_Param_Table.xml"));
    writeFile(mapPath,
              mapPacket(mapRow(1, "8448", "0", "Nr") + mapRow(2, "8449", "2", "Isnom1") +
                        mapRow(3, "abc", "0", "Isnom2") + mapRow(4, "8451", "0", "Isnom3")));
    auto main = makeMainWindow();
    const QString path = folder.writeSchema(QStringLiteral("a.xml"), 2, 4);
    EXPECT_EQ(main->openSchema(path), nullptr);
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("Системный файл  ") + mapPath +
                                                 QStringLiteral(" содержит неверные строки:\n"
                                                                "ID 2: неверное поле IsBit \"2\"\n"
                                                                "ID 3: неверное поле Addr \"abc\""),
                                             loadFailure(path)}));
    EXPECT_TRUE(main->schemaWindows().isEmpty());
}

TEST_F(HostileFilesTest, AMapBrokenThroughoutListsTheFirstRowsAndTheRest) {
    QByteArray rows;
    for (int id = 1; id <= 25; ++id)
        rows += mapRow(id, QByteArray::number(70000 + id), "0", "P" + QByteArray::number(id));
    writeFile(folder.sysFile(QStringLiteral("Com_Param_Table.xml")), mapPacket(rows));
    auto main = makeMainWindow();
    EXPECT_EQ(main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4)), nullptr);
    ASSERT_EQ(recorder.texts().size(), 2);
    const QStringList lines = recorder.texts().constFirst().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[1], QStringLiteral("ID 1: неверное поле Addr \"70001\""));
    EXPECT_EQ(lines[20], QStringLiteral("ID 20: неверное поле Addr \"70020\""));
    EXPECT_EQ(lines[21], QStringLiteral("... и ещё 5"));
}

TEST_F(HostileFilesTest, HostileSchemasAreRefusedWithTheLoadFailureMessage) {
    struct Case {
        const char* label;
        std::function<QByteArray(QByteArray)> spoil;
    };
    const auto nested = [](int levels) {
        return [levels](QByteArray xml) {
            QByteArray deep = "<Description>" + QByteArray("<a>").repeated(levels) + "x" +
                              QByteArray("</a>").repeated(levels) + "</Description>";
            return xml.replace("<Description>Шаблон</Description>", deep);
        };
    };
    const auto chain = [](int rows) {
        return [rows](QByteArray xml) {
            QByteArray more;
            QByteArray parent = "ParamSet1";
            for (int i = 1; i <= rows; ++i) {
                const QByteArray name = "Deep" + QByteArray::number(i);
                more += "<" + name + " Type=\"4\" Parent=\"" + parent + "\">v</" + name + ">\n";
                parent = name;
            }
            return xml.replace(" </Body>", more + " </Body>");
        };
    };
    const Case cases[] = {
        {"nesting5000", nested(5000)},
        {"nesting40000", nested(40000)},
        {"rowChain30000", chain(30000)},
        {"rowChain64", chain(64)},
        {"choiceIndexHuge",
         [](QByteArray xml) {
             return xml.replace(" </Body>", "<Mode Type=\"5\" Parent=\"ParamSet1\" Items=\"A;B\">"
                                            "1e10</Mode>\n </Body>");
         }},
    };
    auto main = makeMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        recorder.entries.clear();
        const QString path = folder.writeSchema(QStringLiteral("%1.xml").arg(c.label), 2, 4);
        writeFile(path, c.spoil(readFile(path)));
        EXPECT_EQ(main->openSchema(path), nullptr);
        EXPECT_EQ(recorder.texts(), QStringList{loadFailure(path)});
        EXPECT_TRUE(main->schemaWindows().isEmpty());
    }
    // The same file without the spoiling opens.
    recorder.entries.clear();
    EXPECT_NE(main->openSchema(folder.writeSchema(QStringLiteral("sound.xml"), 2, 4)), nullptr);
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

TEST_F(HostileFilesTest, DeeplyNestedPowerSizeLimitsAreRefused) {
    const QString nodes = folder.sysFile(QStringLiteral("NodesMaxList.xml"));
    writeFile(nodes, "<NodesMaxList>" + QByteArray("<T>").repeated(5000) +
                         QByteArray("</T>").repeated(5000) + "</NodesMaxList>");
    auto main = makeMainWindow();
    const QString path = folder.writeSchema(QStringLiteral("a.xml"), 2, 4);
    EXPECT_EQ(main->openSchema(path), nullptr);
    EXPECT_EQ(recorder.texts(), QStringList{loadFailure(path)});
}
