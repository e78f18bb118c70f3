// Numbers typed into a block of the diagram: both decimal separators mean the same number
// under a Russian and an English locale, as in the parameter tree.
#include "message_recorder.h"
#include "support/diagram_window.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct EntryCase {
    const char* label;
    bool russian;
    int block;
    const char* row;
    const char* element; // what the row stores, set 1 active
    const char* typed;
    double stored;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.label << ": \"" << c.typed << "\" in " << c.row;
}

const double rpm = 30.0 / M_PI;

const EntryCase entries[] = {
    {"ruPoint", true, 8, "ZI_Tr", "ZI_Tr1", "0.75", 0.75},
    {"ruComma", true, 8, "ZI_Tr", "ZI_Tr1", "0,75", 0.75},
    {"enComma", false, 8, "ZI_Tr", "ZI_Tr1", "0,75", 0.75},
    {"enPoint", false, 8, "ZI_Tr", "ZI_Tr1", "0.75", 0.75},
    {"ruPointTwoAndAHalf", true, 8, "ZI_Tt", "ZI_Tt1", "2.5", 2.5},
    {"enCommaTwoAndAHalf", false, 8, "ZI_Tt", "ZI_Tt1", "2,5", 2.5},
    {"ruPointRegulator", true, 7, "TR_Kp", "TR_Kp1", "1.25", 1.25},
    {"ruPointSpeed", true, 4, "Nrnom", "Nrnom1", "1450.5", 1450.5 / rpm},
    {"enCommaSpeed", false, 4, "Nrnom", "Nrnom1", "1450,5", 1450.5 / rpm},
    {"ruPointFiveDecimals", true, 1, "RS_Kp", "RS_Kp1", "0.12345", 0.12345},
    {"enCommaFiveDecimals", false, 1, "RS_Ki", "RS_Ki1", "0,00125", 0.00125},
};

class BlockNumberEntry : public ::testing::TestWithParam<EntryCase> {
protected:
    void TearDown() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

TEST_P(BlockNumberEntry, EitherSeparatorMeansTheSameNumber) {
    const EntryCase& c = GetParam();
    QLocale::setDefault(c.russian ? QLocale(QLocale::Russian, QLocale::Russia)
                                  : QLocale(QLocale::English, QLocale::UnitedStates));
    MessageRecorder messages;
    DiagramWindow w(2);
    ASSERT_TRUE(w.page);
    DiagramPropertyList* list = w.page->blockList(c.block);
    QWidget* editor = w.click(list, QString::fromUtf8(c.row));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromUtf8(c.typed));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.seam.written.isEmpty(); }, 2000));

    EXPECT_EQ(w.seam.written, QStringList{QString::fromUtf8(c.element)});
    EXPECT_NEAR(w.s.number(QString::fromUtf8(c.element)), c.stored, 1e-9);
    // The document holds the number in the locale's own form.
    const QString text = w.s.value(QString::fromUtf8(c.element));
    EXPECT_FALSE(text.contains(c.russian ? QLatin1Char('.') : QLatin1Char(',')))
        << text.toStdString();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, BlockNumberEntry, ::testing::ValuesIn(entries),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
