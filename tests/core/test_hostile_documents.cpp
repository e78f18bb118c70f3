// Schema files made to hurt: elements nested thousands of levels deep, and numbers that do not
// fit an int where the document hands out integers.
#include "core/number_text.h"
#include "core/schema_document.h"
#include "core/xml_nesting.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A schema whose header value `Description` holds `levels` elements nested in each other; the
// document element and the body add two levels above them.
QByteArray nestedSchema(int levels) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Doc><Schema><SchemaType>2</SchemaType>"
                     "<Description>";
    for (int i = 0; i < levels; ++i)
        xml += "<a>";
    xml += "x";
    for (int i = 0; i < levels; ++i)
        xml += "</a>";
    return xml + "</Description><Init/></Schema></Doc>\n";
}

} // namespace

TEST(HostileDocuments, NestingIsBoundedAtLoad) {
    // Description sits on level 3, so the deepest <a> of n levels is on level 3 + n.
    const int fits = XmlNesting::MaxDepth - 3;
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData(nestedSchema(fits))) << "the bound itself is allowed";
    EXPECT_EQ(doc.schemaType(), SchemaType::Vic);
    doc.setValue(QStringLiteral("SchemaType"), QStringLiteral("3"));

    for (int levels : {fits + 1, 5000, 40000}) {
        SCOPED_TRACE(levels);
        QString error;
        EXPECT_FALSE(doc.loadData(nestedSchema(levels), &error));
        EXPECT_TRUE(error.contains(QString::number(XmlNesting::MaxDepth))) << error.toStdString();
        EXPECT_EQ(doc.schemaType(), SchemaType::Vsc)
            << "a refused file leaves the document as it was";
    }
    // The file path refuses the same way.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(nestedSchema(5000));
    file.close();
    QString error;
    EXPECT_FALSE(doc.load(path, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(HostileDocuments, NestingCheckLeavesOtherFaultsToTheReader) {
    // Broken XML is not the check's business; the reader reports it with its own words.
    EXPECT_TRUE(XmlNesting::withinBound("<a><b></a>"));
    EXPECT_TRUE(XmlNesting::withinBound(""));
    EXPECT_FALSE(XmlNesting::withinBound("<a><b><c/></b></a>", 2));
    EXPECT_TRUE(XmlNesting::withinBound("<a><b/><b><c/></b><b/></a>", 3))
        << "siblings do not add up to depth";
}

TEST(HostileDocuments, IntegersOfHugeOrMissingNumbersSaturate) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"1e300", INT_MAX},
        {"-1e300", -INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", -INT_MAX},
        {"inf", INT_MAX},
        {"-inf", -INT_MAX},
        {"nan", 0},
        {"2147483646.6", INT_MAX},
        {"-2.5", -3},
        {"2.5", 3},
        {"abc", 0},
    };
    SchemaDocument doc;
    ASSERT_TRUE(doc.loadData("<Doc><Schema><CurrParamSet>1</CurrParamSet></Schema></Doc>"));
    for (const Case& c : cases) {
        doc.setValue(QStringLiteral("CurrParamSet"), QLatin1String(c.text));
        EXPECT_EQ(doc.currParamSet(), c.expected) << c.text;
        // Whatever the text, the integer can be negated.
        EXPECT_GE(doc.currParamSet(), -INT_MAX) << c.text;
    }
}

TEST(HostileDocuments, ExactIntegersOnlyWhenTheyFit) {
    struct Case {
        double value;
        bool ok;
        int expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, true, 0},
        {-7.0, true, -7},
        {2147483647.0, true, INT_MAX},
        {-2147483648.0, true, INT_MIN},
        {2147483648.0, false, 0},
        {1e10, false, 0},
        {0.5, false, 0},
        {inf, false, 0},
        {-inf, false, 0},
        {std::nan(""), false, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(NumberText::exactInt(c.value, &ok), c.expected) << c.value;
        EXPECT_EQ(ok, c.ok) << c.value;
    }
}
