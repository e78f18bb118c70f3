// The rows of a schema as a model: consistent for any view through builds, edits, unit changes
// and marks, and readable with no widget at all.
#include "support/schema_fixture.h"

#include "core/schema_document.h"
#include "params/parameter_row.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"
#include "params/schema_editor.h"
#include "params/tree_columns.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class ParameterTreeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        SchemaFixture f;
        f.monitor = numberXml("Nr", "10", R"(Unit="рад/с" DecPl="1")");
        f.main = QStringLiteral("<G Type=\"0\" Name=\"Группа\"/>\n") +
                 numberXml("Nrmax1", "150", R"(Unit="рад/с" DecPl="1" Parent="G")") +
                 QStringLiteral("<Flag Type=\"1\" Parent=\"G\">0</Flag>\n"
                                "<Mode Type=\"5\" Items=\"Выкл;Вкл\" Parent=\"G\">1</Mode>\n");
        s = buildSchema(f);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
    }

    BuiltSchema s;
};

TEST_F(ParameterTreeModelTest, StaysConsistentThroughEveryChange) {
    ParameterTreeModel* main = s.editor->rows(TreeKind::Main);
    ParameterTreeModel* monitor = s.editor->rows(TreeKind::Monitor);
    // The tester checks every signal the models send against what they report.
    QAbstractItemModelTester mainTester(main,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester monitorTester(monitor,
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(main, &QAbstractItemModel::dataChanged);

    ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, QStringLiteral("Nrmax1"), CommitFrom::User,
                                      QStringLiteral("100")));
    EXPECT_FALSE(changed.isEmpty()) << "a commit tells the views";
    s.editor->setAccessLevel(AccessLevel::User);
    s.editor->setEditedMark(QStringLiteral("Nrmax1"), true);
    s.editor->clearEditedMarks();
    s.doc->setInteger(QStringLiteral("Units_Nr"), 2);
    s.editor->applyUnitChange(TreeKind::Main, UnitKind::Speed);
    s.editor->applyUnitChange(TreeKind::Monitor, UnitKind::Speed);
    s.editor->refreshMainTree();
    s.editor->refreshMonitorValues();
    ASSERT_TRUE(s.editor->build());
    EXPECT_NE(main->findRow(QStringLiteral("Mode")), nullptr);
}

TEST_F(ParameterTreeModelTest, RolesGiveTheRowsFacts) {
    const ParameterTreeModel* main = s.editor->rows(TreeKind::Main);
    const ParameterRow* mode = main->findRow(QStringLiteral("Mode"));
    ASSERT_NE(mode, nullptr);
    const QModelIndex value = main->indexOf(mode, clnValue);
    EXPECT_EQ(value.data().toString(), QStringLiteral("Вкл"));
    EXPECT_EQ(value.data(ParameterTreeModel::NameRole).toString(), QStringLiteral("Mode"));
    EXPECT_EQ(value.data(ParameterTreeModel::TypeRole).toInt(), 5);
    EXPECT_FALSE(value.data(ParameterTreeModel::EditedRole).toBool());
    // The hidden columns follow the record; the edited column follows the set.
    EXPECT_EQ(main->indexOf(mode, clnXMLName).data().toString(), QStringLiteral("Mode"));
    EXPECT_EQ(main->indexOf(mode, clnEdited).data().toString(), QStringLiteral("0"));
    s.editor->setEditedMark(QStringLiteral("Mode"), true);
    EXPECT_EQ(main->indexOf(mode, clnEdited).data().toString(), QStringLiteral("1"));
    EXPECT_TRUE(value.data(ParameterTreeModel::EditedRole).toBool());
    // A group row has no mark and no type.
    const ParameterRow* group = main->findRow(QStringLiteral("G"));
    EXPECT_EQ(main->indexOf(group, clnEdited).data().toString(), QString());
    EXPECT_EQ(main->headerData(clnValue, Qt::Horizontal).toString(), QStringLiteral("Значение"));
}

} // namespace

namespace {

// Rules compare what a selector row holds by its stored value, never by the cell.
TEST(ParameterRowChoice, ChosenLineComesFromTheDocument) {
    SchemaFixture f;
    f.main = QStringLiteral("<Ix Type=\"5\" Items=\"###;Iогр;Задание\">1</Ix>\n"
                            "<Tx Type=\"2\" Items=\"Выкл;Вкл\">Вкл</Tx>\n");
    const BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    struct Case {
        const char* name;
        const char* stored;
        QString line;
    };
    const Case cases[] = {
        {"Ix", "2", QStringLiteral("Задание")},
        {"Ix", "7", QString()},
        {"Ix", "1.5", QString()},
        {"Ix", "abc", QString()},
        {"Tx", "Выкл", QStringLiteral("Выкл")},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        s.doc->setValue(name, QString::fromUtf8(c.stored));
        // The row still shows what it showed: the line is the document's.
        EXPECT_EQ(RowContent::chosenLine(*s.doc, s.row(name)), c.line) << c.name << " " << c.stored;
    }
}

} // namespace
