// The delivered templates: both trees build, every parameter element is one row under the
// parent its placement names, and build, edit and save give the same values in a Russian
// and an English locale.
#include "gui/params/editor_views.h"
#include "support/schema_fixture.h"

#include "gui/params/param_tree.h"
#include "params/cell_text.h"
#include "params/tree_columns.h"

#include <QDomElement>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const char* const templates[] = {"def_SIO.stp", "def_VIC.stp", "def_VSC.stp", "def_VIO.stp"};

QByteArray readTemplate(const char* file) {
    QFile f(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") + QLatin1String(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

SchemaType typeOf(const QByteArray& xml) {
    SchemaDocument doc;
    return doc.loadData(xml) ? doc.schemaType() : SchemaType::Unknown;
}

// The row an element's placement puts it under (nullptr: top level).
ParameterRow* expectedParent(const ParamTree* tree, const QDomElement& e, bool* known) {
    *known = true;
    for (const char* attribute : {"Parent", "Prev", "Next"}) {
        const QString target = e.attribute(QLatin1String(attribute)).trimmed();
        if (target.isEmpty())
            continue;
        ParameterRow* row = tree->findRow(target);
        if (!row) {
            *known = false;
            return nullptr;
        }
        return QLatin1String(attribute) == QLatin1String("Parent") ? row : row->parent();
    }
    return nullptr;
}

void expectSectionRows(const BuiltSchema& s, TreeKind kind, const QDomElement& first,
                       const QDomElement& last, const char* file) {
    const ParamTree* tree = EditorViews::of(s.editor.get())->tree(kind);
    int expected = 0;
    for (QDomElement e = first; !e.isNull(); e = e.nextSiblingElement()) {
        if (e.hasAttribute(QStringLiteral("Type"))) {
            ++expected;
            ParameterRow* row = tree->findRow(e.tagName());
            ASSERT_NE(row, nullptr) << file << " " << e.tagName().toStdString();
            bool known = false;
            ParameterRow* parent = expectedParent(tree, e, &known);
            EXPECT_TRUE(known) << file << " " << e.tagName().toStdString();
            EXPECT_EQ(row->parent(), parent) << file << " " << e.tagName().toStdString();
        }
        if (e == last)
            break;
    }
    EXPECT_EQ(tree->rowCount(), expected) << file;
    EXPECT_EQ(tree->rowsInOrder().size(), expected) << file;
}

class DeliveredTemplate : public ::testing::TestWithParam<const char*> {};

TEST_P(DeliveredTemplate, BothTreesBuildOneRowPerParameter) {
    LocaleScope locale{QLocale(QLocale::Russian)};
    const QByteArray xml = readTemplate(GetParam());
    ASSERT_FALSE(xml.isEmpty()) << GetParam();
    const BuiltSchema s = buildSchemaFromXml(xml, typeOf(xml));
    ASSERT_TRUE(s.ok) << GetParam() << ": " << s.error.toStdString();
    const SchemaDocument& doc = *s.doc;
    expectSectionRows(s, TreeKind::Monitor, doc.element("Monitor"), doc.element("HardRelease"),
                      GetParam());
    expectSectionRows(s, TreeKind::Main, doc.element("Init").nextSiblingElement(), QDomElement(),
                      GetParam());
    // Every navigation section has its row, and the link opens it alone.
    const char* const sectionRows[] = {"ParamSet1",      "ParamSet2", "ParamSet3",
                                       "ParamSet4",      "History",   "Initialisation",
                                       "MenuServiceman", "SpecModes"};
    for (int section = 1; section <= 8; ++section) {
        const char* name = sectionRows[section - 1];
        ParameterRow* row = s.row(name);
        ASSERT_NE(row, nullptr) << GetParam() << " " << name;
        EditorViews::of(s.editor.get())->expandSection(section);
        EXPECT_TRUE(row->childCount() == 0 ||
                    EditorViews::of(s.editor.get())->tree(TreeKind::Main)->isRowExpanded(row))
            << GetParam() << " " << name;
        const char* other = section == 1 ? "ParamSet2" : "ParamSet1";
        EXPECT_FALSE(
            EditorViews::of(s.editor.get())->tree(TreeKind::Main)->isRowExpanded(s.row(other)))
            << GetParam() << " " << name;
    }
}

struct StoredValue {
    bool number;
    double value;
    QString text;
};

// Builds the template under a locale, edits, saves, and reads the file back under the same
// locale.
QMap<QString, StoredValue> editAndSave(const QLocale& locale, const char* file,
                                       QTemporaryDir& dir) {
    LocaleScope scope(locale);
    const QByteArray xml = readTemplate(file);
    BuiltSchema s = buildSchemaFromXml(xml, typeOf(xml));
    EXPECT_TRUE(s.ok) << s.error.toStdString();
    const QString decimal = CellText::number(1234.5); // the locale's separator
    EXPECT_TRUE(s.editor->commitValue(TreeKind::Main, "Nrmax1", CommitFrom::User, decimal));
    EXPECT_TRUE(s.editor->commitValue(TreeKind::Main, "Zp1", CommitFrom::User, "3"));
    EXPECT_TRUE(s.editor->commitValue(TreeKind::Main, "Units_Nr", CommitFrom::User, "Гц"));
    EXPECT_TRUE(
        s.editor->commitValue(TreeKind::Main, "Nrmax2", CommitFrom::User, CellText::number(12.5)));
    const QString path = dir.filePath(locale.name() + ".xml");
    EXPECT_TRUE(s.doc->save(path));

    SchemaDocument saved;
    EXPECT_TRUE(saved.load(path));
    QMap<QString, StoredValue> values;
    for (QDomElement e = saved.body().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        if (name == QLatin1String("ModifyDate") || name == QLatin1String("Name"))
            continue;
        StoredValue v{e.attribute("Type") == QLatin1String("3"), 0.0, saved.value(name)};
        if (v.number)
            v.value = saved.number(name);
        values.insert(name, v);
    }
    return values;
}

TEST(DeliveredTemplates, SameStoredValuesUnderRussianAndEnglishLocales) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto russian =
        editAndSave(QLocale(QLocale::Russian, QLocale::Russia), "def_VIC.stp", dir);
    const auto english =
        editAndSave(QLocale(QLocale::English, QLocale::UnitedStates), "def_VIC.stp", dir);
    ASSERT_EQ(russian.keys(), english.keys());
    for (auto it = russian.cbegin(); it != russian.cend(); ++it) {
        const StoredValue& en = english.value(it.key());
        if (it->number)
            EXPECT_DOUBLE_EQ(it->value, en.value) << it.key().toStdString();
        else
            EXPECT_EQ(it->text, en.text) << it.key().toStdString();
    }
    // The edits are in: 1234.5 rpm, and 12.5 Hz after the unit change.
    EXPECT_NEAR(russian.value("Nrmax1").value, 1234.5 * M_PI / 30, 1e-9);
    EXPECT_NEAR(russian.value("Nrmax2").value, 12.5 * 2 * M_PI, 1e-9);
    EXPECT_EQ(russian.value("Units_Nr").text, "1");
    // Each file is written in its own locale's number format.
    EXPECT_TRUE(russian.value("Nrmax1").text.contains(','))
        << russian.value("Nrmax1").text.toStdString();
    EXPECT_TRUE(english.value("Nrmax1").text.contains('.'))
        << english.value("Nrmax1").text.toStdString();
    EXPECT_EQ(russian.value("Zp1").value, 3);
}

INSTANTIATE_TEST_SUITE_P(Templates, DeliveredTemplate, ::testing::ValuesIn(templates),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param).mid(4, 3).toStdString();
                         });

} // namespace
