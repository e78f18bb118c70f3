#include "support/rules_fixture.h"

const char* const analogOutputItems =
    "###;|Is|;Iu;Iv;Iw;Iq;Id;Задание;ТП;Выход ЗИ;Nr;M;Udc;|Us|;Выход РIq;Выход РId;Выход РС;Ar;"
    "|Psi_r|;P;Fs;dt°UH;dt°UL;dt°VH;dt°VL;dt°DH;dt°DL;Другое";
const char* const pulseOutputItems =
    "###;|Задание|;|ТП|;|Nr|;|M|;|Is|;|Iq|;|Id|;Udc;|Us|;Ar;|Psi_r|;|P|;|Fs|;Другое";
const char* const comparatorItems = "###;ТП;Nr;Is;M;Iq;Ar;Us;D;P;Fs";

namespace {
const char* const inputItems = "###;Nr+;M+;Ar+;ТП+;Nr*;M*;Ar*;ТП*;Iогр;ТП-;Другое";
}

SchemaFixture rulesFixture(SchemaType schemaType, int powerSize) {
    SchemaFixture f;
    f.schemaType = schemaType;
    f.powerSize = powerSize;
    f.monitor = numberXml("MNr", "104.72", R"(Unit="об/мин" DecPl="0")") +
                numberXml("MAngle", "90", R"(Unit="гр" DecPl="2")") +
                QStringLiteral("<Ar Type=\"3\" Unit=\"гр\" DecPl=\"1\">180</Ar>\n") +
                numberXml("AfterAr", "104.72", R"(Unit="об/мин" DecPl="0")");
    QString m;
    m += QStringLiteral("<TR_Ena1 Type=\"5\" Items=\"Выкл;Вкл\">0</TR_Ena1>\n"
                        "<TR_In1 Type=\"5\" Items=\"%;Угол\">0</TR_In1>\n"
                        "<RS_Ena1 Type=\"5\" Items=\"Выкл;Вкл\">1</RS_Ena1>\n");
    m += numberXml("Nrmax1", "157.07963267948966",
                   R"(Unit="рад/с" DecPl="0" Min="0" Max="314.1592653589793" Def="104.72")");
    m += numberXml("Fsmax1", "50", R"(Unit="Гц" DecPl="1")");
    m += numberXml("Zp1", "2", R"(DecPl="0")");
    m += numberXml("Isnom1", "20", R"(DecPl="1")");
    m += numberXml("Usnom1", "380", R"(DecPl="0")");
    m += numberXml("Fsnom1", "50", R"(Unit="Гц" DecPl="1" Min="0" Max="400")");
    m += numberXml("Angle1", "180", R"(Unit="гр" DecPl="2" Min="-360" Max="360" Def="90")");
    for (const char* input : {"VIN1", "VIN2", "CIN1", "CIN2"}) {
        const QString x = QLatin1String(input);
        m += QStringLiteral("<Control_%1 Type=\"5\" Items=\"%2\">0</Control_%1>\n")
                 .arg(x, QString::fromUtf8(inputItems));
        m += QStringLiteral(
                 "<AIN_%1_OP_UP Type=\"3\" Name=\"Верх %1\" DecPl=\"2\">10</AIN_%1_OP_UP>\n"
                 "<AIN_%1_OP_DOWN Type=\"3\" Name=\"Низ %1\" DecPl=\"2\">0</AIN_%1_OP_DOWN>\n")
                 .arg(x);
    }
    m += QStringLiteral("<Control_Step Type=\"5\" Items=\"%1\">0</Control_Step>\n")
             .arg(QString::fromUtf8(inputItems));
    for (int i = 0; i <= 7; ++i)
        m += numberXml(QStringLiteral("Step%1Nr").arg(i), "1", R"(Name="Ступень" DecPl="2")");
    m += QStringLiteral("<Control_Accel Type=\"5\" Items=\"%1\">0</Control_Accel>\n")
             .arg(QString::fromUtf8(inputItems));
    m += numberXml("DP_OgrNr_UP", "1", R"(Name="Огр+" Unit="ед" DecPl="2")");
    m += numberXml("DP_OgrNr_DOWN", "1", R"(Name="Огр-" Unit="ед" DecPl="2")");
    for (int n = 1; n <= 2; ++n) {
        m += QStringLiteral("<AOUT_DAC%1 Type=\"5\" Items=\"%2\">0</AOUT_DAC%1>\n")
                 .arg(n)
                 .arg(QString::fromUtf8(analogOutputItems));
        m += numberXml(QStringLiteral("AOUT_KDAC%1").arg(n), "4", R"(Unit="ед" DecPl="2")");
        m += QStringLiteral("<IMPOUT_PO%1 Type=\"5\" Items=\"%2\">0</IMPOUT_PO%1>\n")
                 .arg(n)
                 .arg(QString::fromUtf8(pulseOutputItems));
        m += numberXml(QStringLiteral("IMPOUT_KPO%1").arg(n), "4", R"(Unit="ед" DecPl="2")");
    }
    for (int i = 1; i <= 4; ++i) {
        m += QStringLiteral("<FUNC%1_Val Type=\"5\" Items=\"%2\">0</FUNC%1_Val>\n")
                 .arg(i)
                 .arg(QString::fromUtf8(comparatorItems));
        m += QStringLiteral(
                 "<FUNC%1_Eval Type=\"2\" Items=\"sign;abs\" Def=\"sign\">sign</FUNC%1_Eval>\n")
                 .arg(i);
        m += numberXml(QStringLiteral("FUNC%1_Level").arg(i), "10", R"(DecPl="2" Def="5")");
        m += numberXml(QStringLiteral("FUNC%1_Hyst").arg(i), "2", R"(DecPl="2" Def="1")");
    }
    for (int set = 1; set <= 4; ++set) {
        m += numberXml(QStringLiteral("TR_UPmax%1").arg(set), "10", R"(DecPl="0")");
        m += numberXml(QStringLiteral("ZI_Nr_2zone%1").arg(set), "1", R"(DecPl="0")");
    }
    f.unitsAsRows = true;
    f.main = m;
    return f;
}
