// The delivered system files: the four templates keep the document layout and build rules,
// every name that transfers, diagram blocks and rules use for a type exists both in the
// register map and in that type's template, and NodesMaxList applies to every type and size.
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/schema_types.h"

#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Schema types as bits, so that a table row can name several.
enum : unsigned { SIO = 1, VIC = 2, VSC = 4, VIO = 8, ALL = SIO | VIC | VSC | VIO };
// Codes count from 1 and bits from 0, so code 3 gives 1 << 2 = 4, which is VSC. The code must be
// at least 1: a shift by a negative amount is undefined.
constexpr unsigned typeBit(int code) {
    return 1u << (code - 1);
}

// The macro has to expand to a string literal, as it is joined to the next one at compile time.
// The closing slash lets file names be appended directly.
const QString sysDir = QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/");

// One block of a section transfer: a register (R) or bit (B) range from first to last, both
// given with '#' where the parameter-set number goes. Transmitted blocks carry T: every row
// they send must come from the document.
struct TransferStep {
    unsigned types;
    char kind;
    // Only chooses the word "sends" or "receives" in a failure message; the test asks for the same
    // elements in both directions.
    bool transmit;
    const char* first;
    const char* last;
};

// A '#' must stand in both names of a row or in neither, because the test pairs the expanded lists
// by index. Order within a row counts too: the first name may not come after the last one in the
// register map. The СС in СС_Level_PS# and its neighbours is Cyrillic, so the same name typed with
// Latin letters would not be found.
const TransferStep transferSteps[] = {
    // Receive all, sections.
    {ALL, 'R', false, "History1", "History4"},
    {ALL, 'R', false, "CurrParamSet", "Psswrd2"},
    {SIO, 'B', true, "AutoSetup", "AutoSetup"},
    {VIC | VIO, 'B', true, "AS_RegSpeed1", "AS_REDS2"},
    {VSC, 'B', true, "AS_RegSpeed1", "AS_RegT1"},
    {ALL, 'R', false, "Control_VIN1", "Control_Accel"},
    {ALL, 'R', false, "AIN_AutoZS", "AIN_VIN2_DeadSpace"},
    {ALL, 'R', false, "AIN_CIN1_Tfilter", "AIN_CIN2_DeadSpace"},
    {ALL, 'R', true, "LIN1", "LIN12"},
    {SIO, 'R', true, "Step0Nr", "DP_OgrNr_DOWN"},
    {VIC | VSC | VIO, 'R', true, "Step0Nr", "DP_ExtIOgr"},
    {ALL, 'R', true, "AOUT_DAC1", "AOUT_ZSDAC2"},
    {ALL, 'R', true, "IMPOUT_PO1", "IMPOUT_KPO2"},
    {ALL, 'B', true, "IMPOUT_PO1Mode", "IMPOUT_PO2Mode"},
    {ALL, 'B', true, "TO1_State", "TO4_State"},
    {ALL, 'R', true, "TO1_FUNC", "TO4_FUNC"},
    {ALL, 'R', true, "RO1", "RO2"},
    {ALL, 'B', true, "IND1_State", "IND2_State"},
    {ALL, 'R', true, "IND1_FUNC", "IND2_FUNC"},
    {ALL, 'B', true, "FUNC1_Eval", "FUNC4_Eval"},
    {ALL, 'R', false, "FUNC1_Val", "FUNC4_Delay"},
    {ALL, 'B', false, "MODBUS_AcsMode", "MODBUS_Mode"},
    {ALL, 'R', true, "MODBUS_ID", "MODBUS_Timeout"},
    {SIO, 'R', true, "BR_R", "Restart_Interval"},
    {VIC | VSC | VIO, 'R', true, "BR_R", "Units_Ar"},
    {SIO | VIC | VIO, 'B', true, "SM_BRL_Ena", "SM_BRL_Ena"},
    {SIO | VIC | VIO, 'R', true, "SM_BRL_Tt", "SM_BRL_Tt"},
    {SIO, 'R', true, "SM_PS_TimeConst", "SM_PS_Kmin"},
    {SIO, 'B', true, "SM_PS_Ena", "SM_PS_Ena"},
    // Transmit all, sections that differ from receiving.
    {ALL, 'R', true, "Fpwm", "Udc_nom"},
    {ALL, 'R', true, "FUNC1_Val", "FUNC1_Delay"},
    {ALL, 'R', true, "FUNC2_Val", "FUNC2_Delay"},
    {ALL, 'R', true, "FUNC3_Val", "FUNC3_Delay"},
    {ALL, 'R', true, "FUNC4_Val", "FUNC4_Delay"},
    {ALL, 'B', true, "MODBUS_Mode", "MODBUS_Mode"},
    // Receive, parameter sets.
    {SIO | VIO, 'B', true, "TR_Ena#", "TR_Ena#"},
    {VIC | VSC, 'B', false, "TR_Ena#", "TR_In#"},
    {ALL, 'R', false, "TR_Kp#", "TR_Out#"},
    {ALL, 'R', true, "ZI_Tr#", "ZI_Ttk#"},
    {ALL, 'B', true, "ZI_ZM#", "ZI_ZM#"},
    {SIO, 'B', true, "FFS_Ena_PS#", "FFS_Ena_PS#"},
    {SIO, 'R', true, "FFS_Level_PS#", "FFS_Tfilter_PS#"},
    {SIO, 'R', true, "StaticRule_Ku5_PS#", "StaticRule_Ku100_PS#"},
    {SIO, 'R', true, "RM_Trm_PS#", "RM_Ki_PS#"},
    {SIO, 'B', true, "RM_Ena_PS#", "RM_Ena_PS#"},
    {SIO, 'R', true, "СС_Level_PS#", "СС_Tcc_PS#"},
    {SIO, 'R', true, "СС_Kst_PS#", "СС_Tst_PS#"},
    {SIO, 'R', false, "Isnom#", "Fsmax#"},
    {ALL, 'R', true, "I2T#", "Ttp#"},
    {VIC | VSC | VIO, 'B', true, "RS_Ena#", "RS_Ena#"},
    {VIC, 'R', false, "RS_Tcount#", "RS_K_dinred_2zone#"},
    {VSC, 'R', false, "RS_Tcount#", "RS_Out#"},
    {VIO, 'R', false, "RS_Tfilter#", "RS_K_dinred_2zone#"},
    {VIC | VSC | VIO, 'R', false, "RTd_Trt#", "RTq_Out#"},
    {VIC | VIO, 'R', false, "Isnom#", "Lm#"},
    {VSC, 'R', false, "Isnom#", "J#"},
    {VSC, 'R', false, "Enom#", "PsiF#"},
    {VIC, 'R', true, "Enc_type#", "Enc_Nmark#"},
    {VSC, 'R', true, "Enc_type#", "Enc_Acorr#"},
    {VIO, 'R', false, "ALm_TAlm_PS#", "ARs_Rs_PS#"},
    {VIC | VSC, 'B', true, "Enc_Direction#", "Enc_AutoPhase#"},
    {VIO, 'B', true, "ALm_Adaptation_PS#", "ARs_Adaptation_PS#"},
    {VIC | VSC | VIO, 'B', true, "TermProtect#", "TermProtect#"},
    {VIC | VIO, 'R', false, "RegEDS_Ref#", "RegEDS_Out#"},
    {VIC, 'R', false, "RTr_TRtr#", "RTr_Rr#"},
    {VIC, 'B', true, "RTr_Adaptation#", "RTr_Adaptation#"},
    {VIO, 'R', false, "Obs_Tst#", "Obs_Out#"},
    // Transmit, parameter sets.
    {ALL, 'R', true, "TR_Kp#", "TR_DOWNmax#"},
    {SIO, 'R', true, "Isnom#", "Lm#"},
    {SIO, 'R', true, "Fsmax#", "Fsmax#"},
    {VIC | VSC, 'R', true, "RS_Tcount#", "RS_max#"},
    {VIO, 'R', true, "RS_Tfilter#", "RS_max#"},
    {VIC | VSC | VIO, 'R', true, "RTd_Trt#", "RTd_Ki#"},
    {VIC | VSC | VIO, 'R', true, "Isnom#", "J#"},
    {VIC | VIO, 'R', true, "Rr#", "Lm#"},
    {VSC, 'R', true, "Enom#", "Enom#"},
    {VIO, 'R', true, "ALm_TAlm_PS#", "ALm_Lmmin_PS#"},
    {VIC | VSC, 'B', true, "TR_In#", "TR_In#"},
    {VIO, 'R', true, "ARs_TArs_PS#", "ARs_Rsmin_PS#"},
    {VIC | VIO, 'R', true, "RS_L_ogr_2zone#", "RS_K_dinred_2zone#"},
    {VIC | VIO, 'R', true, "RegEDS_K_Ref#", "RegEDS_Max#"},
    {VIC, 'R', true, "RTr_TRtr#", "RTr_Trmin#"},
    {VIO, 'R', true, "Obs_Tst#", "Obs_MaxOut#"},
};

// The list written one parameter at a time at the end of transmitting all sections.
QStringList oneByOneList() {
    // Yields 39 names: 6 controls, 7 fields for each of 4 inputs, 4 AutoZS switches and
    // CurrParamSet. The test looks up each name by itself, so the order has no effect there.
    QStringList names = {"Control_VIN1", "Control_VIN2", "Control_CIN1",
                         "Control_CIN2", "Control_Step", "Control_Accel"};
    const QStringList inputs = {"VIN1", "VIN2", "CIN1", "CIN2"};
    for (const QString& x : inputs) {
        for (const char* field :
             {"Tfilter", "OP_UP", "OP_DOWN", "Umax_UP", "Umax_DOWN", "ZeroShift", "DeadSpace"})
            names << QStringLiteral("AIN_%1_%2").arg(x, QLatin1String(field));
    }
    for (const QString& x : inputs)
        names << QStringLiteral("AIN_%1_AutoZS").arg(x);
    names << QStringLiteral("CurrParamSet");
    return names;
}

// The diagram blocks and their rows ('#' = per set, else common), the types that show each
// block, and the rows a type removes from its blocks.
struct DiagramBlock {
    // Used just to name the block in a failure message. The numbers have a gap, as there is no 12.
    int number;
    // Type bits as in TransferStep. A type that is set here can still lose single rows through
    // removedRows.
    unsigned shownBy;
    const char* rows;
};

// What a type shows is the rows of its blocks less its removed rows. Block 4 lists 14 rows for all
// types; SIO drops Enom#, PsiF#, Ls#, J# and Nrmax#, which leaves 9 rows or 36 names.
const DiagramBlock diagramBlocks[] = {
    {1, VIC | VSC | VIO, "RS_Ena# RS_Tfilter# RS_Tcount# RS_Trs# RS_Kp# RS_Ki# RS_max# RS_Out#"},
    {2, ALL, "Fpwm Udc_nom"},
    {3, VIC | VSC | VIO, "RTd_Trt# RTd_Kp# RTd_Ki# RTq_Out# RTd_Out#"},
    {4, ALL, "Isnom# Nrnom# Nrmax# Usnom# Fsnom# Fsmax# Enom# PsiF# Zp# Rs# Rr# Ls# Lm# J#"},
    {5, VIC | VSC, "Enc_type# Enc_Nmark# Enc_Direction# Enc_AutoPhase# Enc_Acorr#"},
    {6, VIC | VIO,
     "RegEDS_K_Ref# RegEDS_Ref# RegEDS_T# RegEDS_Kp# RegEDS_Ki# RegEDS_Max# RegEDS_Out#"},
    {7, ALL, "TR_Ena# TR_In# TR_Kp# TR_Ki# TR_Kd# TR_UPmax# TR_DOWNmax# TR_Out#"},
    {8, ALL,
     "ZI_Tr# ZI_Tt# ZI_Tr_2zone# ZI_Tt_2zone# ZI_Nr_2zone# ZI_Trn# ZI_Trk# ZI_Ttn# ZI_Ttk# "
     "ZI_ZM#"},
    {9, ALL, "I2T# KI2T# TI2T# Nr_Nrmax# TermProtect# Ttp#"},
    {10, VIC, "RTr_Adaptation# RTr_TRtr# RTr_Trmax# RTr_Trmin# RTr_Rr#"},
    {11, SIO, "FFS_Ena_PS# FFS_Level_PS# FFS_K_PS# FFS_Tfilter_PS#"},
    {13, SIO,
     "StaticRule_Ku5_PS# StaticRule_Ku10_PS# StaticRule_Ku25_PS# StaticRule_Ku50_PS# "
     "StaticRule_Ku100_PS#"},
    {14, ALL, "BR_R BR_P BR_K BR_T"},
    {15, SIO, "RM_Ena_PS# RM_Trm_PS# RM_Kp_PS# RM_Ki_PS#"},
    {16, SIO, "СС_Level_PS# СС_Tcc_PS#"},
    {17, SIO, "СС_Kst_PS# СС_Tst_PS#"},
    {18, VIO, "Obs_Tst# Obs_MaxOut# Obs_Out#"},
};

struct RemovedRows {
    unsigned type;
    const char* rows;
};

// Keep one row for each type: the test assigns the matching list instead of adding to it, so a
// second row would replace the first. Names need their '#' just as in diagramBlocks, because the
// two are compared before expansion. A removed row may still be required elsewhere, as ruleNames
// asks SIO for Nrmax#.
const RemovedRows removedRows[] = {
    {SIO, "Enom# PsiF# Ls# J# Nrmax# TR_In#"},
    {VIC, "Enc_Acorr# Enom# PsiF# Fsmax#"},
    {VSC, "Lm# Rr# Fsmax#"},
    {VIO, "Enc_Acorr# Enom# PsiF# Fsmax# RS_Tcount# TR_In#"},
};

// Names the editing rules and the monitor decode read or write, per type.
struct RuleNames {
    unsigned types;
    const char* names;
};

// Rows add up: a type is checked against each row that has its bit. VIC, for instance, gets the
// three rows for ALL, its own row and the one with Power.
const RuleNames ruleNames[] = {
    {ALL, "Control_VIN1 Control_VIN2 Control_CIN1 Control_CIN2 Control_Step Control_Accel "
          "AIN_VIN1_OP_UP AIN_VIN1_OP_DOWN AIN_VIN2_OP_UP AIN_VIN2_OP_DOWN AIN_CIN1_OP_UP "
          "AIN_CIN1_OP_DOWN AIN_CIN2_OP_UP AIN_CIN2_OP_DOWN Step0Nr Step1Nr Step2Nr Step3Nr "
          "Step4Nr Step5Nr Step6Nr Step7Nr DP_OgrNr_UP DP_OgrNr_DOWN AOUT_DAC1 AOUT_DAC2 "
          "AOUT_KDAC1 AOUT_KDAC2 IMPOUT_PO1 IMPOUT_PO2 IMPOUT_KPO1 IMPOUT_KPO2 LIN1 LIN2 LIN3 "
          "LIN4 LIN5 LIN6 LIN7 LIN8 LIN9 LIN10 LIN11 LIN12 Units_Nr Units_Ar CurrParamSet Fpwm "
          "TR_Ena# TR_UPmax# TR_DOWNmax# ZI_Nr_2zone# Nrnom# Nrmax# Fsnom# Isnom# Usnom#"},
    {ALL, "FUNC1_Val FUNC1_Eval FUNC1_Level FUNC1_Hyst FUNC2_Val FUNC2_Eval FUNC2_Level "
          "FUNC2_Hyst FUNC3_Val FUNC3_Eval FUNC3_Level FUNC3_Hyst FUNC4_Val FUNC4_Eval "
          "FUNC4_Level FUNC4_Hyst"},
    {SIO, "Fsmax# Zp#"},
    {VIC, "RegEDS_K_Ref# RegEDS_Ref# RS_Ena# TR_In#"},
    {VSC, "Enom# Zp# Nrnom# PsiF# RS_Ena# TR_In#"},
    {VIO, "RS_Ena#"},
    // Monitor decode.
    {ALL, "Zadanie TechParam Nr Iss Torque Iq Id Udc t_inv t_rect Ar Us Iu Iv Iw VIN1 VIN2 CIN1 "
          "CIN2 Fis WorkTime"},
    {SIO | VIC | VIO, "Power"},
    {SIO, "Fs"},
};

// Values the document keeps without a drive register, and drive registers the monitor reads
// without a document element.
const char* const documentOnly = "CurrentDate LIN TO RO StatusString HardRelease";
const char* const mapOnly = "Year LIN_Reg1 ROUT_Reg Status1 SoftRelease1";

// Splits a table string at spaces. A string broken over several source lines needs a space at each
// join, otherwise "ZI_Ttk#" and "ZI_ZM#" would fuse into one unknown name. UTF-8 is needed for the
// names with Cyrillic letters.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A name with '#' stands for its four set copies.
QStringList expand(const QString& name) {
    // A name without '#' comes back as a list of one, so callers can loop over both kinds alike.
    // Isnom# gives Isnom1 to Isnom4.
    if (!name.contains(QLatin1Char('#')))
        return {name};
    QStringList out;
    for (int n = 1; n <= 4; ++n)
        out << QString(name).replace(QLatin1Char('#'), QString::number(n));
    return out;
}

// The map is read once and shared by the tests of the process. If loading fails, the flag stays
// false, so each later call tries again and reports the failure in the test that made it. EXPECT
// is used because ASSERT works only in functions returning void.
const RegisterMap& deliveredMap() {
    static RegisterMap map;
    static bool loaded = false;
    if (!loaded) {
        QString error;
        loaded = map.load(sysDir + QStringLiteral("Com_Param_Table.xml"), &error);
        EXPECT_TRUE(loaded) << error.toStdString();
    }
    return map;
}

// The pointer is never null, even when loading fails; the document behind it is then empty. That
// is why SetUp() tests the document with isNull() and not the pointer.
std::unique_ptr<SchemaDocument> loadTemplate(int code) {
    auto doc = std::make_unique<SchemaDocument>();
    QString error;
    EXPECT_TRUE(doc->load(sysDir + SchemaTypes::templateFile(SchemaTypes::fromCode(code)), &error))
        << SchemaTypes::templateFile(SchemaTypes::fromCode(code)).toStdString() << ": "
        << error.toStdString();
    return doc;
}

// Keeps body order and repeated names. The tests compare positions in this list to judge the
// layout and its size to find duplicates or appended elements.
QStringList bodyNames(const SchemaDocument& doc) {
    QStringList names;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

bool isNumber(const QString& text, double* value = nullptr) {
    bool ok = false;
    const double v = text.toDouble(&ok); // templates are written with a point
    if (value)
        *value = v;
    return ok && std::isfinite(v);
}

// Runs its tests once for each type code from 1 to 4. Each test gets its own freshly loaded
// template, so changes made in one cannot reach another.
class TemplateTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // SchemaDocument writes and reads numbers by the default locale, while the templates use a
        // decimal point. Fixing a locale with a point keeps the results independent of the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        code = GetParam();
        doc = loadTemplate(code);
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on a
        // loaded document.
        ASSERT_FALSE(doc->isNull());
        names = bodyNames(*doc);
    }
    // True when the table row's type bits include the type under test: code 2 has bit 2, so SIO |
    // VIC, which is 3, applies and VSC, which is 4, does not.
    bool applies(unsigned types) const { return (types & typeBit(code)) != 0; }
    std::string typeName() const {
        return SchemaTypes::shortName(SchemaTypes::fromCode(code)).toStdString();
    }

    int code = 0;
    std::unique_ptr<SchemaDocument> doc;
    // Tag names in body order, so a smaller index means an earlier place in the file.
    QStringList names;
};

// Makes the last part of the test name, for example VIC for code 2. GoogleTest wants these
// suffixes unique and made of letters, digits and underscores, so the short names have to keep to
// that.
std::string typeLabel(const ::testing::TestParamInfo<int>& info) {
    return SchemaTypes::shortName(SchemaTypes::fromCode(info.param)).toStdString();
}

TEST_P(TemplateTest, HeaderNamesItsTypeSizeAndRelease) {
    EXPECT_EQ(doc->value(QStringLiteral("Name")),
              SchemaTypes::templateFile(SchemaTypes::fromCode(code)));
    EXPECT_EQ(doc->schemaTypeCode(), code);
    const int size = doc->powerSize();
    // An unknown size has an empty text. Stopping here avoids comparing the release below with a
    // prefix that has no size code.
    ASSERT_FALSE(SchemaTypes::powerSizeText(SchemaTypes::fromCode(code), size).isEmpty())
        << "PowerSize " << size;
    // The release text has the shape of the drive's identification: type, size code, version.
    const QString release = doc->value(QStringLiteral("SoftRelease"));
    EXPECT_TRUE(release.startsWith(
        SchemaTypes::shortName(SchemaTypes::fromCode(code)) + QLatin1Char('-') +
        SchemaTypes::sizeCode(SchemaTypes::fromCode(code), size) + QLatin1Char('-')))
        << release.toStdString();
    // For VIC in size 4 the prefix is VIC-032-, which takes 8 characters and leaves 6 for the
    // version.
    EXPECT_EQ(release.size(), 14);
    EXPECT_EQ(doc->value(QStringLiteral("HardRelease")), release);
    for (const char* header : {"Description", "CreateDate", "ModifyDate"})
        EXPECT_FALSE(doc->value(QLatin1String(header)).isEmpty()) << header;
    EXPECT_GE(doc->currParamSet(), 1);
    EXPECT_LE(doc->currParamSet(), 4);
}

TEST_P(TemplateTest, LayoutKeepsSectionsInOrderWithUniqueNames) {
    // The loops further down fetch elements by name and can reach one element per name, so a
    // duplicate would escape their checks.
    const QSet<QString> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "a name occurs twice";
    const int monitor = names.indexOf(QStringLiteral("Monitor"));
    const int ar = names.indexOf(QStringLiteral("Ar"));
    const int hard = names.indexOf(QStringLiteral("HardRelease"));
    const int init = names.indexOf(QStringLiteral("Init"));
    ASSERT_GE(monitor, 0);
    ASSERT_GE(init, 0);
    // Ar and HardRelease need no test for presence: indexOf() gives -1 for a missing name, and
    // that cannot be greater than the position before it in this chain.
    EXPECT_LT(monitor, ar);
    EXPECT_LT(ar, hard);
    EXPECT_LT(hard, init);
    // A unit change re-scales the monitored values only up to Ar.
    const QSet<QString> rescaled = {QStringLiteral("об/мин"), QStringLiteral("Гц"),
                                    QStringLiteral("рад/с"), QStringLiteral("рад"),
                                    QStringLiteral("гр")};
    for (int i = ar + 1; i <= hard; ++i) {
        EXPECT_FALSE(rescaled.contains(doc->element(names[i]).attribute(QStringLiteral("Unit"))))
            << names[i].toStdString() << " would never be re-scaled";
    }
    // The section roots of the navigation bar, and the captions of the sets.
    for (int n = 1; n <= 4; ++n) {
        const QDomElement set = doc->element(QStringLiteral("ParamSet%1").arg(n));
        ASSERT_FALSE(set.isNull());
        EXPECT_EQ(set.attribute(QStringLiteral("Name")),
                  QStringLiteral("Набор параметров %1").arg(n));
        EXPECT_GT(names.indexOf(set.tagName()), init);
    }
    for (const char* root :
         {"History", "Initialisation", "MenuServiceman", "SpecModes", "FieldBus"})
        EXPECT_GT(names.indexOf(QLatin1String(root)), init) << root;
    // One-by-one transfers walk from History1 and from CurrParamSet to the end of the body.
    const int history1 = names.indexOf(QStringLiteral("History1"));
    const int currSet = names.indexOf(QStringLiteral("CurrParamSet"));
    ASSERT_GT(history1, init);
    ASSERT_GT(currSet, history1);
    for (int i = 0; i < names.size(); ++i) {
        const QDomElement e = doc->element(names[i]);
        const QString type = e.attribute(QStringLiteral("Type"));
        // Skips what is not sent this way: rows without a type or with type 0, the header and
        // monitor rows before Init, and the history. What remains holds a parameter and has to
        // stand at CurrParamSet or after it.
        if (type.isEmpty() || type == QLatin1String("0") || i < init ||
            names[i].startsWith(QLatin1String("History")))
            continue;
        EXPECT_GE(i, currSet) << names[i].toStdString()
                              << " lies before CurrParamSet and would never be sent";
    }
}

TEST_P(TemplateTest, EveryParameterKeepsTheBuildRules) {
    QSet<QString> earlier;
    for (const QString& name : names) {
        const QDomElement e = doc->element(name);
        const std::string what = typeName() + " " + name.toStdString();
        for (const char* placement : {"Parent", "Prev", "Next"}) {
            if (e.hasAttribute(QLatin1String(placement))) {
                EXPECT_TRUE(earlier.contains(e.attribute(QLatin1String(placement))))
                    << what << ": " << placement << " names no earlier row";
            }
        }
        // Added after the check, so a row that names itself as Parent, Prev or Next fails as well.
        // References thus point backwards, and one pass from top to bottom can resolve them.
        earlier.insert(name);
        if (!e.hasAttribute(QStringLiteral("Type")))
            continue;
        const int type = e.attribute(QStringLiteral("Type")).toInt();
        ASSERT_GE(type, 0) << what;
        ASSERT_LE(type, 7) << what;
        EXPECT_FALSE(e.attribute(QStringLiteral("Name")).isEmpty()) << what << ": no caption";
        const QString value = doc->value(name);
        // Type 5 stores an index into this list and type 2 stores the text itself. Units_Nr with
        // "об/мин;Гц;рад/с" may therefore hold 0 to 2, while CurrParamSet holds one of the texts 1
        // to 4.
        const QStringList items = e.attribute(QStringLiteral("Items")).split(QLatin1Char(';'));
        if (type == 3) {
            bool ok = false;
            const int decimals = e.attribute(QStringLiteral("DecPl")).toInt(&ok);
            EXPECT_TRUE(ok && decimals >= 0 && decimals <= 6) << what << ": DecPl";
            double v = 0, def = 0, low = 0, high = 0;
            EXPECT_TRUE(isNumber(value, &v)) << what << ": value " << value.toStdString();
            EXPECT_TRUE(isNumber(e.attribute(QStringLiteral("Def")), &def)) << what << ": Def";
            const bool hasMin = e.hasAttribute(QStringLiteral("Min"));
            // Limits come in pairs: a Min without a Max, or the reverse, is an error. A number
            // with neither is left unbounded.
            EXPECT_EQ(hasMin, e.hasAttribute(QStringLiteral("Max"))) << what << ": one limit";
            if (hasMin) {
                ASSERT_TRUE(isNumber(e.attribute(QStringLiteral("Min")), &low)) << what;
                ASSERT_TRUE(isNumber(e.attribute(QStringLiteral("Max")), &high)) << what;
                EXPECT_LE(low, v) << what;
                EXPECT_LE(v, high) << what;
                EXPECT_LE(low, def) << what;
                EXPECT_LE(def, high) << what;
            }
            if (e.hasAttribute(QStringLiteral("Dimen"))) {
                double step = 0;
                ASSERT_TRUE(isNumber(e.attribute(QStringLiteral("Dimen")), &step)) << what;
                // The step is a divisor in the next check, so zero has to be ruled out first.
                ASSERT_GT(step, 0) << what;
                // The value has to be a whole number of steps. The small tolerance is needed
                // because decimal fractions are inexact in binary: 0.3 / 0.1 gives
                // 2.9999999999999996, not 3.
                EXPECT_NEAR(v / step, std::round(v / step), 1e-9) << what << ": off its step";
            }
        } else if (type == 5) {
            bool ok = false;
            const int index = value.toInt(&ok);
            EXPECT_TRUE(ok && index >= 0 && index < items.size())
                << what << ": index " << value.toStdString() << " of " << items.size();
        } else if (type == 2) {
            EXPECT_TRUE(items.contains(value)) << what << ": " << value.toStdString();
        } else if (type == 1) {
            EXPECT_TRUE(value == QLatin1String("0") || value == QLatin1String("1")) << what;
        }
    }
}

TEST_P(TemplateTest, SelectorsOfferExactlyTheTextsTheRulesCompare) {
    // Nine choices, with ### at index 0. The analog inputs add Iогр as index 9, and the two CIN
    // inputs add ТП- as index 10. A type 5 value is such an index, so the lists are compared as
    // whole texts: a changed order would give stored values another meaning.
    const QString steps = QStringLiteral("###;Nr+;M+;Ar+;ТП+;Nr*;M*;Ar*;ТП*");
    const struct {
        const char* name;
        int type;
        QString items;
    } selectors[] = {
        {"Control_VIN1", 5, steps + QStringLiteral(";Iогр")},
        {"Control_VIN2", 5, steps + QStringLiteral(";Iогр")},
        {"Control_CIN1", 5, steps + QStringLiteral(";Iогр;ТП-")},
        {"Control_CIN2", 5, steps + QStringLiteral(";Iогр;ТП-")},
        {"Control_Step", 5, steps},
        {"Control_Accel", 5, steps},
        {"Units_Nr", 5, QStringLiteral("об/мин;Гц;рад/с")},
        {"Units_Ar", 5, QStringLiteral("рад;гр")},
        {"CurrParamSet", 2, QStringLiteral("1;2;3;4")},
        {"AOUT_DAC1", 5,
         QStringLiteral("|Is|;Iu;Iv;Iw;Iq;Id;Задание;ТП;Выход ЗИ;Nr;M;Udc;|Us|;Выход РIq;Выход "
                        "РId;Выход РС;Ar;|Psi_r|;P;Fs;dt°UH;dt°UL;dt°VH;dt°VL;dt°DH;dt°DL")},
        {"IMPOUT_PO1", 5,
         QStringLiteral("|Задание|;|ТП|;|Nr|;|M|;|Is|;|Iq|;|Id|;Udc;|Us|;Ar;|Psi_r|;|P|;|Fs|")},
    };
    for (const auto& s : selectors) {
        const QDomElement e = doc->element(QLatin1String(s.name));
        ASSERT_FALSE(e.isNull()) << s.name;
        EXPECT_EQ(e.attribute(QStringLiteral("Type")).toInt(), s.type) << s.name;
        EXPECT_EQ(e.attribute(QStringLiteral("Items")), s.items) << s.name;
    }
    // A missing element gives an empty text. The lists of AOUT_DAC1 and IMPOUT_PO1 were compared
    // in full above, so a missing partner cannot pass as equal below.
    auto itemsOf = [&](const QString& name) {
        return doc->element(name).attribute(QStringLiteral("Items"));
    };
    EXPECT_EQ(itemsOf(QStringLiteral("AOUT_DAC2")), itemsOf(QStringLiteral("AOUT_DAC1")));
    EXPECT_EQ(itemsOf(QStringLiteral("IMPOUT_PO2")), itemsOf(QStringLiteral("IMPOUT_PO1")));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(itemsOf(QStringLiteral("FUNC%1_Val").arg(i)),
                  QStringLiteral("ТП;Nr;Is;M;Iq;Ar;Us;D;P;Fs"));
        EXPECT_EQ(itemsOf(QStringLiteral("FUNC%1_Eval").arg(i)), QStringLiteral("sign;abs"));
    }
    // No two logic inputs start with the same function.
    QSet<QString> functions;
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("LIN%1").arg(i);
        const QStringList items = itemsOf(name).split(QLatin1Char(';'));
        ASSERT_EQ(items.value(0), QStringLiteral("###")) << name.toStdString();
        const QString function = items.value(doc->integer(name));
        // Several inputs may be left at ### together; any other function may be taken once. With
        // LIN1 and LIN2 both on the same function, the second one fails.
        if (function != QLatin1String("###")) {
            EXPECT_FALSE(functions.contains(function)) << name.toStdString();
            functions.insert(function);
        }
    }
    for (const char* base : {"TR_Ena", "RS_Ena", "TR_In"}) {
        for (const QString& name : expand(QLatin1String(base) + QLatin1Char('#'))) {
            const QDomElement e = doc->element(name);
            // Not every type has all three: the tables above give SIO neither RS_Ena# nor TR_In#.
            // An absent element is passed over here, and the other tests decide whether it is
            // required.
            if (!e.isNull()) {
                EXPECT_EQ(e.attribute(QStringLiteral("Type")).toInt(), 5) << name.toStdString();
            }
        }
    }
}

TEST_P(TemplateTest, TransferBlocksResolveInMapAndTemplate) {
    const RegisterMap& map = deliveredMap();
    ASSERT_TRUE(map.isLoaded());
    for (const TransferStep& step : transferSteps) {
        if (!applies(step.types))
            continue;
        // Both ends are expanded in step, so index i pairs the same set: ZI_Tr# and ZI_Ttk# become
        // ZI_Tr1..ZI_Ttk1 up to ZI_Tr4..ZI_Ttk4. Names without '#' give one pair.
        const QStringList firsts = expand(QString::fromUtf8(step.first));
        const QStringList lasts = expand(QString::fromUtf8(step.last));
        for (int i = 0; i < firsts.size(); ++i) {
            const std::string what =
                typeName() + " " + firsts[i].toStdString() + ".." + lasts[i].toStdString();
            // find() gives the row position in the map, negative when the name is missing. The
            // asserts below stop the test before such a value could be used as a row index.
            const int from = map.find(firsts[i]);
            const int to = map.find(lasts[i]);
            ASSERT_GE(from, 0) << what << ": first not in the map";
            ASSERT_GE(to, 0) << what << ": last not in the map";
            ASSERT_LE(from, to) << what;
            EXPECT_EQ(map.row(from).isBit, step.kind == 'B') << what;
            EXPECT_EQ(map.row(to).isBit, step.kind == 'B') << what;
            EXPECT_TRUE(doc->contains(firsts[i])) << what << ": first not in the template";
            EXPECT_TRUE(doc->contains(lasts[i])) << what << ": last not in the template";
            // Bit blocks are left out here; for register blocks the map must also be able to build
            // one range from the two names.
            if (step.kind == 'R') {
                RegisterRange range;
                EXPECT_TRUE(map.range(firsts[i], lasts[i], &range)) << what;
            }
            // Every value of a block has its element: a block written to the drive would send
            // whatever the buffer holds for a missing one, a block read would drop it.
            for (int pos = from; pos <= to; ++pos) {
                const RegisterRow& row = map.row(pos);
                // In a pair the high word comes first and the row after it is the low word, which
                // has no element of its own. The test on pos keeps the look back inside the block,
                // so its first row is always taken as a value.
                const bool lowWord = pos > from && map.row(pos - 1).isPairHigh();
                if (row.isSection() || lowWord || row.name2.endsWith(QLatin1String("_Registr")))
                    continue;
                EXPECT_TRUE(doc->contains(row.name2))
                    << what << (step.transmit ? ": sends " : ": receives ")
                    << row.name2.toStdString() << " without an element";
            }
        }
    }
    // Every type writes this list one parameter at a time.
    for (const QString& name : oneByOneList()) {
        EXPECT_GE(map.find(name), 0) << name.toStdString();
        EXPECT_TRUE(doc->contains(name)) << typeName() << " " << name.toStdString();
    }
}

TEST_P(TemplateTest, DiagramRowsResolveInMapAndTemplate) {
    const RegisterMap& map = deliveredMap();
    // Holds names with their '#', as written in the table. It stays empty for a type without a row
    // in removedRows.
    QSet<QString> removed;
    for (const RemovedRows& r : removedRows) {
        if (applies(r.type)) {
            const QStringList list = words(r.rows);
            removed = QSet<QString>(list.begin(), list.end());
        }
    }
    for (const DiagramBlock& block : diagramBlocks) {
        if (!applies(block.shownBy))
            continue;
        for (const QString& row : words(block.rows)) {
            // Compared before expansion, so one removed row such as Enom# takes out its four set
            // copies at once.
            if (removed.contains(row))
                continue;
            for (const QString& name : expand(row)) {
                EXPECT_GE(map.find(name), 0)
                    << typeName() << " block " << block.number << ": " << name.toStdString();
                EXPECT_TRUE(doc->contains(name))
                    << typeName() << " block " << block.number << ": " << name.toStdString();
            }
        }
    }
}

TEST_P(TemplateTest, RuleNamesResolveInMapAndTemplate) {
    const RegisterMap& map = deliveredMap();
    for (const RuleNames& rule : ruleNames) {
        if (!applies(rule.types))
            continue;
        for (const QString& word : words(rule.names)) {
            for (const QString& name : expand(word)) {
                EXPECT_GE(map.find(name), 0) << typeName() << " " << name.toStdString();
                EXPECT_TRUE(doc->contains(name)) << typeName() << " " << name.toStdString();
            }
        }
    }
    for (const QString& name : words(documentOnly))
        EXPECT_TRUE(doc->contains(name)) << typeName() << " " << name.toStdString();
    for (const QString& name : words(mapOnly))
        EXPECT_GE(map.find(name), 0) << name.toStdString();
}

TEST_P(TemplateTest, MonitoredValuesAreThoseTheTypeDecodes) {
    // The monitor block is decoded from Zadanie up to the register before the type's end mark;
    // a monitored value outside that walk would never change.
    const RegisterMap& map = deliveredMap();
    // The walk ends at a different register for each kind of type: Power for SIO, CIN2 for VSC,
    // and Fis for VIC and VIO.
    const char* endMark = code == 1 ? "Power" : code == 3 ? "CIN2" : "Fis";
    const int start = map.find(QStringLiteral("Zadanie"));
    const int end = map.find(QLatin1String(endMark));
    ASSERT_GE(start, 0);
    ASSERT_GE(end, 0);
    // WorkTime is accepted in advance, because it counts as decoded even when the walk does not
    // reach it.
    QSet<QString> decoded = {QStringLiteral("WorkTime")};
    int pos = start;
    // The number of steps comes from addresses, but a pair uses up two rows in one step. Suppose
    // the end mark lies 10 addresses after Zadanie, each row takes one address and there is one
    // pair: 9 steps then cover 10 addresses and stop right before the mark. Another number of
    // pairs moves the end of the walk.
    for (int step = 0; step < map.row(end).addr - map.row(start).addr - 1; ++step) {
        decoded.insert(map.row(pos).name2);
        pos += map.row(pos).isPairHigh() ? 2 : 1;
    }
    const int from = names.indexOf(QStringLiteral("Monitor"));
    const int to = names.indexOf(QStringLiteral("HardRelease"));
    for (int i = from + 1; i <= to; ++i) {
        const QDomElement e = doc->element(names[i]);
        // Only numeric rows count as monitored values; section rows and texts between Monitor and
        // HardRelease are skipped.
        if (e.attribute(QStringLiteral("Type")) != QLatin1String("3"))
            continue;
        EXPECT_TRUE(decoded.contains(names[i])) << typeName() << " " << names[i].toStdString();
    }
}

TEST_P(TemplateTest, NodesMaxListAppliesToEverySize) {
    QFile file(sysDir + QStringLiteral("NodesMaxList.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument nodes;
    ASSERT_TRUE(nodes.setContent(&file));
    // Types are found by place, not by tag: code 3 is the third child element. Stepping on from a
    // null element gives null again, so a list that is too short ends at the assert below.
    const QDomElement typeElement = [&] {
        QDomElement e = nodes.documentElement().firstChildElement();
        for (int i = 1; i < code; ++i)
            e = e.nextSiblingElement();
        return e;
    }();
    ASSERT_FALSE(typeElement.isNull());
    const int sizes = SchemaTypes::powerSizes(SchemaTypes::fromCode(code)).size();
    int sizeCount = 0;
    for (QDomElement s = typeElement.firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
        ++sizeCount;
    EXPECT_EQ(sizeCount, sizes);
    for (int size = 1; size <= sizes; ++size) {
        // Applying a size changes values and limits, so each size starts from a newly loaded
        // template. Otherwise an entry missing for one size could be hidden by what the size
        // before it left behind.
        auto fresh = loadTemplate(code);
        const int before = bodyNames(*fresh).size();
        QString error;
        ASSERT_TRUE(fresh->applyNodesMaxList(nodes, size, &error)) << error.toStdString();
        // applyNodesMaxList() appends elements it does not find, so a grown body reveals an entry
        // name that the template does not know.
        EXPECT_EQ(bodyNames(*fresh).size(), before)
            << typeName() << " size " << size << ": an entry names no element of the template";
        int entries = 0;
        // Sizes go by place as well: size 1 is the first child and needs no step, size 4 needs
        // three.
        QDomElement sizeElement = typeElement.firstChildElement();
        for (int i = 1; i < size; ++i)
            sizeElement = sizeElement.nextSiblingElement();
        for (QDomElement entry = sizeElement.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement(), ++entries) {
            // Entries are named without a set number. Adding '#' lets expand() produce the four
            // names, so Isnom is checked as Isnom1 to Isnom4.
            for (const QString& name : expand(entry.attribute(QStringLiteral("name")) + "#")) {
                const QDomElement e = fresh->element(name);
                const std::string what =
                    typeName() + " size " + std::to_string(size) + " " + name.toStdString();
                ASSERT_EQ(e.attribute(QStringLiteral("Type")), QStringLiteral("3")) << what;
                double v = 0, low = 0, high = 0;
                // Read after the list was applied, so a default in the list that lies outside the
                // limits now in force is caught here.
                ASSERT_TRUE(isNumber(fresh->value(name), &v)) << what;
                ASSERT_TRUE(isNumber(e.attribute(QStringLiteral("Min")), &low)) << what;
                ASSERT_TRUE(isNumber(e.attribute(QStringLiteral("Max")), &high)) << what;
                EXPECT_LE(low, v) << what;
                EXPECT_LE(v, high) << what;
            }
        }
        // Without an entry the loop above would check nothing and the size would pass unseen.
        EXPECT_GT(entries, 0) << typeName() << " size " << size;
        // The rated current of the motor never exceeds that of the drive.
        const double rated = SchemaTypes::powerSizeText(SchemaTypes::fromCode(code), size)
                                 .section(QLatin1Char(' '), 0, 0)
                                 .toDouble();
        // The rated current is the number before the space in the size text: "32 А" gives 32. One
        // set is enough, as an entry gives its four sets the same value.
        EXPECT_LE(fresh->number(QStringLiteral("Isnom1")), rated);
    }
}

// The codes stand for SIO, VIC, VSC and VIO in this order, the same as in the type bits. A further
// code would need its own bit and table rows first.
INSTANTIATE_TEST_SUITE_P(Delivered, TemplateTest, ::testing::Values(1, 2, 3, 4), typeLabel);

TEST(DeliveredNodesMaxList, HoldsEveryTypeAndSizeInOrder) {
    QFile file(sysDir + QStringLiteral("NodesMaxList.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument nodes;
    ASSERT_TRUE(nodes.setContent(&file));
    QDomElement typeElement = nodes.documentElement().firstChildElement();
    for (int code = SchemaTypes::First; code <= SchemaTypes::Last; ++code) {
        ASSERT_FALSE(typeElement.isNull()) << "type " << code;
        int sizes = 0;
        for (QDomElement s = typeElement.firstChildElement(); !s.isNull();
             s = s.nextSiblingElement())
            ++sizes;
        EXPECT_EQ(sizes, SchemaTypes::powerSizes(SchemaTypes::fromCode(code)).size())
            << "type " << code;
        typeElement = typeElement.nextSiblingElement();
    }
    // The loop has moved one element past the last type, so a null element here means that the
    // list holds no surplus type.
    EXPECT_TRUE(typeElement.isNull());
}

TEST(DeliveredCyclogram, AcceleratesHoldsReversesAndStops) {
    QFile file(sysDir + QStringLiteral("cyclogram.cgm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<std::vector<double>> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        std::vector<double> values;
        for (const QString& cell : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            values.push_back(
                QString(cell).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok));
            ASSERT_TRUE(ok) << line.toStdString();
        }
        ASSERT_EQ(values.size(), 4u) << line.toStdString();
        rows.push_back(values);
    }
    ASSERT_FALSE(rows.empty());
    // Play it as the control panel does: from row 1, each row's column 3 names the next.
    std::vector<double> played;
    int step = 1;
    for (size_t guard = 0; step != 0; ++guard) {
        // A chain that visits each row at most once needs no more passes than there are rows. With
        // 5 rows, guard reaches 5 on the sixth pass, which proves that a row came up again.
        ASSERT_LT(guard, rows.size()) << "the cyclogram loops";
        ASSERT_GE(step, 1);
        // Row numbers count from 1 while the vector counts from 0. Both bounds are checked before
        // step - 1 is used as an index; 0 is the end mark and leaves the loop.
        ASSERT_LE(static_cast<size_t>(step), rows.size());
        const std::vector<double>& row = rows[step - 1];
        EXPECT_GE(row[2], 0.0);
        step = static_cast<int>(row[3]);
        if (step != 0)
            played.push_back(row[1]); // the last row is not sent
    }
    const auto top = std::max_element(played.begin(), played.end());
    const auto bottom = std::min_element(played.begin(), played.end());
    // For an empty sequence both searches return end(), so this one assert covers both iterators
    // and the later back() before they are used.
    ASSERT_NE(top, played.end());
    EXPECT_GT(*top, 0.0);
    EXPECT_LT(*bottom, 0.0);
    // Both searches return the first place of their value, so this compares when the highest and
    // the lowest value are reached for the first time.
    EXPECT_LT(top - played.begin(), bottom - played.begin()) << "forward first, then reverse";
    // This is the last row sent, not the last one of the chain, which was left out above. Exact
    // comparison works because the value comes straight from text.
    EXPECT_EQ(played.back(), 0.0) << "ends standing";
}

TEST(DeliveredHelp, HasATopicForEveryContextAndNoDeadLinks) {
    QFile file(sysDir + QStringLiteral("TORVANE.HLP"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QSet<QString> anchors;
    static const QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]+)\""));
    for (auto it = anchor.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        EXPECT_FALSE(anchors.contains(name)) << "anchor " << name.toStdString() << " twice";
        anchors.insert(name);
    }
    EXPECT_TRUE(anchors.contains(QStringLiteral("contents")));
    for (int context : {1, 5, 6, 9, 10, 11, 14, 18, 21, 22, 23})
        EXPECT_TRUE(anchors.contains(QString::number(context))) << "context " << context;
    static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        EXPECT_TRUE(anchors.contains(target)) << "link to " << target.toStdString();
    }
}

TEST(DamagedTemplate, IsRejectedWithAMessageAndKeepsTheLoadedDocument) {
    SchemaDocument doc;
    ASSERT_TRUE(doc.load(sysDir + QStringLiteral("def_VIC.stp")));
    const QString before = doc.value(QStringLiteral("SoftRelease"));
    for (const char* fixture : {"damaged_truncated.stp", "damaged_unclosed_body.stp"}) {
        // Declared anew for each file, so that the message from the first failure cannot stand in
        // for a missing one in the second.
        QString error;
        EXPECT_FALSE(
            doc.load(QStringLiteral(TORVANE_FIXTURES_DIR "/") + QLatin1String(fixture), &error))
            << fixture;
        EXPECT_FALSE(error.isEmpty()) << fixture;
        EXPECT_EQ(doc.value(QStringLiteral("SoftRelease")), before) << fixture;
    }
}

} // namespace
