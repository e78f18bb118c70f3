#include "core/number_text.h"
#include "core/schema_document.h"
#include "core/schema_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The gaps matter as much as the content: there is no CurrParamSet, Isnom, Fsmax or Description
// element, and the tests on missing and appended elements depend on that. Adding one of them here
// changes what those tests prove.
const char* const smallSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<Doc><Schema>
  <Name>a.xml</Name>
  <SchemaType>2</SchemaType>
  <PowerSize>4</PowerSize>
  <ModifyDate>01.01.2020 10:00:00</ModifyDate>
  <Monitor Type="0" Name="Мониторинг"/>
  <Nr Type="3" DecPl="1" Unit="об/мин">104.72</Nr>
  <HardRelease>H1</HardRelease>
  <Init/>
  <Nrmax1 Type="3" DecPl="1" Min="0" Max="300" Def="157">157</Nrmax1>
  <Group Type="0"><Inner>x</Inner></Group>
</Schema></Doc>
)";

// smallSchema has SchemaType 2 and the test asks for size 4, so the expected limits are those
// under T2/S4: Isnom with Max 32 and Def 30.5. Taking T2/S1 by mistake would give 10 and 8.
const char* const nodesList = R"(<Nodes>
  <T1><S1/></T1>
  <T2>
    <S1><E name="Isnom" Max="10" Def="8"/></S1>
    <S2/><S3/>
    <S4><E name="Isnom" Max="32" Def="30.5"/><E name="Fsmax" Max="400" Def="50"/></S4>
  </T2>
</Nodes>)";

// Gives an empty array when the file cannot be opened, the same result as for an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SchemaDocumentValues, ReadWriteAndMissingElements) {
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(smallSchema));
    EXPECT_EQ(doc.schemaType(), SchemaType::Vic);
    EXPECT_EQ(doc.powerSize(), 4);
    EXPECT_EQ(doc.value("Missing"), "");
    EXPECT_EQ(doc.currParamSet(), 0) << "a missing CurrParamSet reads 0";
    EXPECT_EQ(doc.value("Group"), "") << "an element with children is not a value element";

    doc.setCurrParamSet(3);
    EXPECT_EQ(doc.currParamSet(), 3);
    EXPECT_EQ(doc.body().lastChildElement().tagName(), "CurrParamSet")
        << "a missing element is appended to the body";

    doc.setValue("Nr", "5");
    EXPECT_EQ(doc.value("Nr"), "5");
    EXPECT_EQ(doc.element("Nr").attribute("Unit"), "об/мин") << "attributes survive a write";

    // Counting the child nodes catches a stray element under whatever tag it was created, which a
    // lookup of one name would miss.
    const int children = doc.body().childNodes().count();
    doc.setValue("not a name", "1");
    doc.setValue("", "1");
    EXPECT_EQ(doc.body().childNodes().count(), children) << "keys that are not names are ignored";
}

TEST(SchemaDocumentLoad, RejectsBadDocumentsAndKeepsPreviousContent) {
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(smallSchema));
    // Two of these, <Doc/> and <Doc>text</Doc>, are well-formed XML without a Schema element, so a
    // parser alone would accept them. The others already fail as XML.
    const char* const bad[] = {"", "not xml at all", "<Doc/>", "<Doc><Schema>", "<Doc>text</Doc>"};
    for (const char* data : bad) {
        QString error;
        EXPECT_FALSE(doc.loadData(data, &error)) << data;
        EXPECT_FALSE(error.isEmpty()) << data;
        EXPECT_EQ(doc.schemaType(), SchemaType::Vic)
            << "a failed load leaves the document as it was";
    }
    QString error;
    EXPECT_FALSE(doc.load("/nonexistent/folder/a.xml", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A copy is a scratch document of its own: what it takes never reaches the original.
TEST(SchemaDocumentCopy, CopyIsDeepAndIndexed) {
    SchemaDocument original;
    ASSERT_TRUE(original.loadData(smallSchema));
    SchemaDocument copy;
    ASSERT_TRUE(copy.copyFrom(original));
    EXPECT_EQ(copy.value("Nrmax1"), "157");
    EXPECT_EQ(copy.schemaType(), SchemaType::Vic);
    // One write changes an element that came with the copy, the next creates a new one. Both must
    // be found by name in the copy and stay out of the original.
    copy.setValue("Nrmax1", "200");
    copy.setValue("Added", "1");
    EXPECT_EQ(copy.value("Nrmax1"), "200");
    EXPECT_EQ(copy.value("Added"), "1");
    EXPECT_EQ(original.value("Nrmax1"), "157");
    EXPECT_FALSE(original.contains("Added"));
    EXPECT_EQ(original.element("Nrmax1").attribute("Max"), "300");
    // An empty document is nothing to copy: the copy keeps what it held.
    SchemaDocument empty;
    EXPECT_FALSE(copy.copyFrom(empty));
    EXPECT_EQ(copy.value("Nrmax1"), "200");
}

TEST(SchemaDocumentNodes, AppliesLimitsAndAppendsMissingElements) {
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(smallSchema));
    QDomDocument nodes;
    ASSERT_TRUE(nodes.setContent(QByteArray(nodesList)));
    // An entry carries no set number and is spread over the four sets. The two entries of S4 thus
    // give eight elements, and as the body has none of them all eight are appended, each with Def
    // as its value.
    ASSERT_TRUE(doc.applyNodesMaxList(nodes, 4));
    for (int set = 1; set <= 4; ++set) {
        const QString name = "Isnom" + QString::number(set);
        EXPECT_EQ(doc.element(name).attribute("Max"), "32");
        EXPECT_EQ(doc.element(name).attribute("Def"), "30.5");
        EXPECT_EQ(doc.value(name), "30.5");
    }
    // Fsmax3 was not in the body: it is appended at the end, after Fsmax1 and Fsmax2.
    const QDomElement last = doc.body().lastChildElement();
    // Fsmax3 directly before Fsmax4 shows that an entry is finished for its four sets before the
    // next entry starts. Going set by set would put Isnom4 between them.
    EXPECT_EQ(last.tagName(), "Fsmax4");
    EXPECT_EQ(last.previousSiblingElement().tagName(), "Fsmax3");
    EXPECT_EQ(doc.element("Fsmax3").attribute("Max"), "400");

    QString error;
    // T2 has four size elements, so 9 runs past the last one.
    EXPECT_FALSE(doc.applyNodesMaxList(nodes, 9, &error)) << "no such power size";
    EXPECT_FALSE(error.isEmpty());
    QDomDocument empty;
    EXPECT_FALSE(doc.applyNodesMaxList(empty, 1));
}

TEST(SchemaDocumentSave, WritesModifyDateAndName) {
    QTemporaryDir dir;
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(smallSchema));
    const QString path = dir.filePath("Моя схема.xml");
    ASSERT_TRUE(doc.save(path));
    // A save changes the document in memory too: Name turns from a.xml into the file name without
    // its folder, and the file reloaded below must agree with it.
    EXPECT_EQ(doc.value("Name"), "Моя схема.xml");
    EXPECT_NE(doc.value("ModifyDate"), "01.01.2020 10:00:00")
        << "saving writes ModifyDate even when nothing changed";

    SchemaDocument again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.value("Name"), "Моя схема.xml");
    EXPECT_EQ(again.value("ModifyDate"), doc.value("ModifyDate"));
}

namespace {

// A schema whose captions, units and item lists are in the text given, declared and encoded
// in that encoding.
QString encodedSchema(const QString& encoding, const QString& caption, const QString& unit,
                      const QString& items) {
    // The four-argument arg() fills the markers in one pass, so a percent sign inside a caption or
    // item list is not taken for a further marker. The text only declares the encoding; turning it
    // into matching bytes is up to the caller.
    return QStringLiteral(R"(<?xml version="1.0" encoding="%1"?>
<Doc><Schema>
  <Name>a.xml</Name>
  <Description>%2</Description>
  <Monitor Type="0" Name="%2"/>
  <HardRelease>H1</HardRelease>
  <Init/>
  <Nrmax1 Type="3" DecPl="1" Name="%2" Unit="%3" Def="157">157</Nrmax1>
  <Units_Nr Type="5" Name="%2" Items="%4">0</Units_Nr>
</Schema></Doc>
)")
        .arg(encoding, caption, unit, items);
}

QByteArray inEncoding(const QString& text, const char* encoding) {
    QStringEncoder encoder(encoding);
    // encode() returns a lazy result, and storing it in a QByteArray is what runs the conversion.
    // hasError() therefore has to be asked afterwards, when it tells whether a character had no
    // place in the encoding. Which encoding names are known depends on the Qt build.
    QByteArray bytes = encoder.encode(text);
    EXPECT_FALSE(encoder.hasError()) << encoding;
    return bytes;
}

} // namespace

// A file keeps its declared encoding when it can, and is never written in one encoding under
// the declaration of another: after a save and a reload every caption, unit and item list is
// what it was, and the declaration in the file names the bytes that follow it.
TEST(SchemaDocumentSave, WritesTheBytesItsDeclarationNames) {
    const QString cyrillicCaption = QStringLiteral("Скорость ротора 1");
    const QString cyrillicUnit = QStringLiteral("об/мин");
    const QString cyrillicItems = QStringLiteral("об/мин;Гц;рад/с");
    const QString latinCaption = QStringLiteral("Drehzahl Läufer");
    struct Case {
        const char* declared; // encoding of the file as it is opened
        bool cyrillic;        // captions in Cyrillic (else Latin-1 text)
        const char* edit;     // a description typed before saving
        const char* written;  // encoding of the saved file
    };
    // KOI8-R has no № sign, so its row types a plain "Насос 2". The last row is the one case where
    // the written encoding differs from the declared one.
    const Case cases[] = {
        {"windows-1251", true, "Насос №2", "windows-1251"},
        {"KOI8-R", true, "Насос 2", "KOI8-R"},
        {"IBM866", true, "Насос 2", "IBM866"},
        {"UTF-16", true, "Насос №2", "UTF-16"},
        {"UTF-8", true, "Насос №2", "UTF-8"},
        {"ISO-8859-1", false, "Pumpe Größe 2", "ISO-8859-1"},
        // Cyrillic typed into a Latin-1 file: Latin-1 cannot hold it.
        {"ISO-8859-1", false, "Насос №2", "UTF-8"},
    };
    for (const Case& c : cases) {
        // Two rows open as ISO-8859-1, so the trace names the target encoding as well to tell them
        // apart in a failure.
        SCOPED_TRACE(std::string(c.declared) + " -> " + c.written);
        const QString caption = c.cyrillic ? cyrillicCaption : latinCaption;
        const QString unit = c.cyrillic ? cyrillicUnit : QStringLiteral("U/min");
        const QString items = c.cyrillic ? cyrillicItems : QStringLiteral("U/min;Hz;rad/s");
        QTemporaryDir dir;
        const QString opened = dir.filePath("opened.xml");
        {
            QByteArray bytes;
            const QString text = encodedSchema(QLatin1String(c.declared), caption, unit, items);
            // UTF-16 needs a byte order mark so that a reader can tell the byte order. The encoder
            // writes one only when the flag asks for it, which inEncoding() does not do.
            if (QLatin1String(c.declared) == QLatin1String("UTF-16"))
                bytes = QStringEncoder(QStringConverter::Utf16, QStringConverter::Flag::WriteBom)
                            .encode(text);
            else
                bytes = inEncoding(text, c.declared);
            // The destructor closes and flushes this file at the end of the inner block, before
            // load() opens the same path.
            QFile file(opened);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        SchemaDocument doc;
        QString error;
        ASSERT_TRUE(doc.load(opened, &error)) << error.toStdString();
        // Checks the decoding on opening first, so that a caption found wrong further down points
        // to the save.
        ASSERT_EQ(doc.element("Nrmax1").attribute("Name"), caption);
        doc.setValue("Description", QString::fromUtf8(c.edit));

        const QString saved = dir.filePath("saved.xml");
        ASSERT_TRUE(doc.save(saved));
        EXPECT_EQ(doc.declaredEncoding(), QLatin1String(c.written));

        // The bytes read in the encoding the file declares.
        const QByteArray bytes = readAll(saved);
        QStringDecoder decoder(c.written);
        const QString text = decoder.decode(bytes);
        EXPECT_FALSE(decoder.hasError());
        const QString declaration = text.section(QLatin1String("?>"), 0, 0);
        // The byte order mark may be dropped by the decoder or kept as U+FEFF in front of the
        // declaration; both are accepted.
        EXPECT_TRUE(declaration.startsWith(QLatin1String("<?xml")) ||
                    declaration.startsWith(QChar(0xFEFF) + QLatin1String("<?xml")))
            << declaration.toStdString();
        // XML allows either kind of quote around the encoding name.
        EXPECT_TRUE(declaration.contains(QStringLiteral("encoding=\"%1\"").arg(c.written)) ||
                    declaration.contains(QStringLiteral("encoding='%1'").arg(c.written)))
            << declaration.toStdString();
        EXPECT_TRUE(text.contains(caption));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.edit)));

        // Everything reads back as it was.
        SchemaDocument again;
        ASSERT_TRUE(again.load(saved, &error)) << error.toStdString();
        EXPECT_EQ(again.value("Description"), QString::fromUtf8(c.edit));
        EXPECT_EQ(again.element("Monitor").attribute("Name"), caption);
        EXPECT_EQ(again.element("Nrmax1").attribute("Name"), caption);
        EXPECT_EQ(again.element("Nrmax1").attribute("Unit"), unit);
        EXPECT_EQ(again.element("Units_Nr").attribute("Items"), items);
        EXPECT_EQ(again.value("Nrmax1"), "157");
        EXPECT_EQ(again.declaredEncoding(), QLatin1String(c.written));
    }
}

TEST(SchemaDocumentSave, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(smallSchema));
    const QString path = dir.filePath("schema.xml");
    ASSERT_TRUE(doc.write(path));
    const QByteArray before = readAll(path);

    // A read-only folder: the new content cannot be put in place.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    doc.setValue("Nr", "999");
    QString error;
    const bool saved = doc.save(path, &error);
    // The rights go back before the checks, since QTemporaryDir must be able to delete the
    // folder's content at the end, even when a check leaves the test early.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder is writable again by now, so in practice the result of the save decides. Root may
    // write in spite of the folder's mode; the save then succeeds and there is no failure to
    // examine.
    if (QFileInfo(dir.path()).isWritable() && saved)
        GTEST_SKIP() << "running with rights that ignore folder permissions (see DiskFull)";
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), before) << "the previous file is untouched";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"schema.xml"})
        << "no temporary file is left behind";

    EXPECT_FALSE(doc.save(dir.filePath("gone/schema.xml"), &error)) << "missing folder";
}

TEST(SchemaDocumentSave, FailedSaveOnAFullDiskKeepsTheOldFile) {
    // A tiny file system of our own, filled up, so that the new content cannot be written.
    // Needs the right to mount, which the test machines' root has.
    QTemporaryDir dir;
    // execute() returns the exit code, or a negative number when the program cannot be started, so
    // a machine without mount skips the test just like one without the right to use it.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16k", "tmpfs", dir.path()}) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // Declared after dir and so destroyed before it: the file system is unmounted before
    // QTemporaryDir removes the folder, also when an ASSERT returns early.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{dir.path()};

    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(smallSchema));
    const QString path = dir.filePath("schema.xml");
    ASSERT_TRUE(doc.write(path));
    const QByteArray before = readAll(path);
    QFile filler(dir.filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1024, 'x');
    // flush() pushes each block out of QFile's own buffer. Without it a write would seem to
    // succeed while the data was still in memory, and the full disk would show up late.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    // The old file takes well under 2 KB. With 8000 more characters the new content cannot slip
    // into a small gap left by the filler.
    doc.setValue("Description", QString(8000, QLatin1Char('d')));
    QString error;
    EXPECT_FALSE(doc.save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), before) << "the previous file is untouched";
    // entryList() sorts by name, so filler comes first although it was created second.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"filler", "schema.xml"}))
        << "no temporary file is left behind";
}

TEST(SchemaDocumentSave, FailsWhenTheTargetCannotBeReplaced) {
    // Works with any rights: the target is a folder, so nothing can be put in its place.
    QTemporaryDir dir;
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(smallSchema));
    const QString target = dir.filePath("schema.xml");
    ASSERT_TRUE(QDir().mkdir(target));
    QString error;
    EXPECT_FALSE(doc.save(target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(target).isDir());
    // The target itself does not appear here because QDir::Files leaves out folders.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList())
        << "no temporary file is left behind";
}

// Runs each test under two default locales: true gives Russian with a decimal comma, false gives
// US English with a point. QLocale objects made without arguments after SetUp() take that default.
class SchemaDocumentLocale : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Must be read before setDefault(), because QLocale() returns whatever default is in force
        // at that moment.
        saved = QLocale();
        QLocale::setDefault(GetParam() ? QLocale(QLocale::Russian, QLocale::Russia)
                                       : QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_P(SchemaDocumentLocale, NumbersRoundTripThroughAFile) {
    QTemporaryDir dir;
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(smallSchema));
    // Each value strains the number text differently: a fraction, more digits than a six-digit
    // format keeps, a negative exponent and a whole number. Written with six significant digits,
    // 1234567.125 would come back as 1234570 and fail.
    const double values[] = {0.1, 1234567.125, -2.5e-6, 3.0};
    const char* const names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        doc.setNumber(names[i], values[i]);
    EXPECT_EQ(doc.value("A"), GetParam() ? "0,1" : "0.1");
    EXPECT_DOUBLE_EQ(doc.number("Nr"), 104.72) << "a point number reads under either locale";
    ASSERT_TRUE(doc.save(dir.filePath("n.xml")));
    SchemaDocument again;
    ASSERT_TRUE(again.load(dir.filePath("n.xml")));
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(again.number(names[i]), values[i]) << names[i];
    // The date written by a save reads back as a date and time in the same locale.
    const QString stamp = again.value("ModifyDate");
    const QStringList parts = stamp.split(' ');
    // The US time adds AM or PM as a third part, so the count is a lower bound. Just the first
    // part, the date, is parsed.
    ASSERT_GE(parts.size(), 2) << stamp.toStdString();
    EXPECT_TRUE(QLocale().toDate(parts.first(), QLocale::ShortFormat).isValid())
        << stamp.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, SchemaDocumentLocale, ::testing::Values(true, false));

TEST(SchemaTypesTable, NamesSizesAndCodes) {
    EXPECT_EQ(SchemaTypes::typeLabel(SchemaType::Vic, 4), QString("VIC-32 А"));
    EXPECT_EQ(SchemaTypes::powerSizes(SchemaType::Vsc).size(), 8);
    EXPECT_EQ(SchemaTypes::powerSizes(SchemaType::Vsc).constFirst(), QString("5 А"));
    EXPECT_EQ(SchemaTypes::powerSizes(SchemaType::Vr),
              (QStringList{"22 А", "32 А", "63 А", "100 А"}));
    EXPECT_TRUE(SchemaTypes::powerSizes(SchemaTypes::fromCode(7)).isEmpty());
    EXPECT_EQ(SchemaTypes::sizeCode(SchemaType::Vic, 4), "032");
    EXPECT_EQ(SchemaTypes::sizeCode(SchemaType::Vsc, 1), "005");
    EXPECT_EQ(SchemaTypes::sizeCode(SchemaType::Sio, 9), "160");
    EXPECT_EQ(SchemaTypes::sizeCode(SchemaType::Vsc, 9), "") << "VSC has eight sizes";
    EXPECT_EQ(SchemaTypes::sizeCode(SchemaType::Vr, 1), "");
    EXPECT_EQ(SchemaTypes::shortName(SchemaType::Vso), "VSO");
    EXPECT_EQ(SchemaTypes::shortName(SchemaTypes::fromCode(0)), "");
    EXPECT_TRUE(SchemaTypes::description(SchemaType::Sio)
                    .startsWith("1 - Асинхронный электропривод общепромышленного"));
    EXPECT_EQ(SchemaTypes::templateFile(SchemaType::Vsc), "def_VSC.stp");
    EXPECT_EQ(SchemaTypes::templateFile(SchemaType::Vso), "def_VIC.stp");
    EXPECT_EQ(SchemaTypes::chartFile(SchemaType::Vso), "Chart_Empty.flc");
    EXPECT_EQ(SchemaTypes::chartFile(SchemaType::Vr), "Chart_VR.flc");
}
