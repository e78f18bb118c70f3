// The register map delivered in SysFiles, read the way a schema window reads it. The expected
// layout below is written out independently of the generator's source table, so a slip in
// either shows up here.
#include "core/program_folder.h"
#include "core/register_map.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

QStringList numbered(const char* stem, int first, int last, const char* tail = "") {
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << q(stem) + QString::number(i) + q(tail);
    return out;
}

QStringList words(const char* list) {
    return q(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A run of address rows: the names sit at base, base+1, ... in table order.
struct Block {
    int base;
    bool bits;
    QStringList names;
};

const int registerSetBases[4] = {0x2500, 0x2700, 0x2900, 0x3100};
const int bitSetBases[4] = {0x4500, 0x4700, 0x4900, 0x5100};

// "#" in a name stands for the set number.
QStringList forSet(const QStringList& names, int set) {
    QStringList out;
    for (QString name : names)
        out << name.replace(QLatin1Char('#'), QString::number(set));
    return out;
}

QVector<Block> registerBlocks() {
    QVector<Block> blocks;
    blocks.append({0x2100, false,
                   words("Zadanie Zadanie_fr TechParam TechParam_fr Nr Nr_fr Iss Torque Iq Id "
                         "Udc t_inv t_rect Ar Us Iu Iv Iw VIN1 VIN2 CIN1 CIN2 Fis Power Fs "
                         "WorkTime WorkTime_fr") +
                       numbered("SoftRelease", 1, 7) +
                       words("Year Mounth Day Hour Minute Second LIN_Reg1 LIN_Reg2 LIN_Reg3 "
                             "TOUT_Reg ROUT_Reg")});
    blocks.append({0x2140, false,
                   numbered("VendorName", 1, 3) + numbered("ProductCode", 1, 4) +
                       numbered("MajorMinorRevision", 1, 2) + numbered("VendorURL", 1, 4) +
                       numbered("ProductName", 1, 17) + numbered("ModelName", 1, 4) +
                       numbered("DataRevision", 1, 4)});
    blocks.append({0x2170, false,
                   words("Status1 Status2 Status3 Status4 Status5 Status6 Status8 Status9 "
                         "Status10 Status12 Status13 Status14 Status16 Status17 Status19 "
                         "Status20")});
    QStringList history = numbered("History", 1, 4);
    for (int i = 1; i <= 4; ++i)
        history << numbered("History", i, i, "_Year") << numbered("History", i, i, "_Day")
                << numbered("History", i, i, "_Minute");
    blocks.append({0x2200, false, history});
    blocks.append(
        {0x2300, false, words("CurrParamSet Fpwm Udc_nom Psswrd1 Psswrd2 ROMDat_Registr")});
    blocks.append({0x2310, false, words("AS_RS_Registr AS_RT_Registr AS_REDS_Registr")});
    blocks.append({0x2320, false,
                   words("Control_VIN1 Control_VIN2 Control_CIN1 Control_CIN2 Control_Step "
                         "Control_Accel")});
    QStringList inputs = {q("AIN_AutoZS")};
    for (const char* x : {"VIN1", "VIN2", "CIN1", "CIN2"}) {
        for (const char* field : {"Tfilter", "OP_UP", "OP_UP_fr", "OP_DOWN", "OP_DOWN_fr",
                                  "Umax_UP", "Umax_DOWN", "ZeroShift", "DeadSpace"})
            inputs << q("AIN_") + q(x) + q("_") + q(field);
    }
    inputs << numbered("LIN", 1, 16);
    for (int n = 0; n <= 7; ++n)
        inputs << numbered("Step", n, n, "Nr") << numbered("Step", n, n, "Nr_fr");
    inputs << words("DP_Accel_UP DP_Accel_DOWN DP_OgrNr_UP DP_OgrNr_UP_fr DP_OgrNr_DOWN "
                    "DP_OgrNr_DOWN_fr DP_ExtIOgr");
    blocks.append({0x2330, false, inputs});
    QStringList outputs =
        words("AOUT_DAC1 AOUT_KDAC1 AOUT_ZSDAC1 AOUT_DAC2 AOUT_KDAC2 AOUT_ZSDAC2 IMPOUT_POMode "
              "IMPOUT_PO1 IMPOUT_KPO1 IMPOUT_PO2 IMPOUT_KPO2 TO_IND_State TO1_FUNC TO2_FUNC "
              "TO3_FUNC TO4_FUNC RO1 RO2 TO_IND_State IND1_FUNC IND2_FUNC FUNC_Eval");
    for (int n = 1; n <= 4; ++n) {
        for (const char* field : {"_Val", "_Level", "_Level_fr", "_Hyst", "_Hyst_fr", "_Delay"})
            outputs << numbered("FUNC", n, n, field);
    }
    blocks.append({0x2400, false, outputs});
    blocks.append(
        {0x2440, false,
         words("MODBUS_AcsMode_Register CAN_AcsMode_Register MODBUS_Mode_Register MODBUS_ID "
               "MODBUS_BaudRate MODBUS_Parity MODBUS_Timeout MODBUS_Valid_Mess MODBUS_All_Err "
               "MODBUS_Buf_Overload MODBUS_MinSize_Err MODBUS_Parity_Err MODBUS_OverRun_Err "
               "MODBUS_Frame_Err MODBUS_CRC_Err MODBUS_LRC_Err MODBUS_OutFr_Bytes") +
             numbered("MODBUS_EC_", 0, 7)});
    blocks.append({0x2480, false,
                   words("BR_R BR_P BR_K BR_T Restart_CNT Restart_Interval Units_Nr Units_Ar")});

    const QVector<QPair<int, QStringList>> setGroups = {
        {0x00, words("TR_Ena#_Registr TR_In#_Registr TR_Kp# TR_Ki# TR_Kd# TR_UPmax# "
                     "TR_UPmax#_fr TR_DOWNmax# TR_DOWNmax#_fr TR_Out# TR_Out#_fr")},
        {0x10, words("ZI_Tr# ZI_Tt# ZI_Tr_2zone# ZI_Tt_2zone# ZI_Nr_2zone# ZI_Trn# ZI_Trk# "
                     "ZI_Ttn# ZI_Ttk#")},
        {0x20, words("RS_Ena#_Registr RS_Tcount# RS_Tfilter# RS_Trs# RS_Kp# RS_Ki# RS_max# "
                     "RS_Out# RS_L_ogr_2zone# RS_K_dinred_2zone# RS_Kd#")},
        {0x30, words("RegEDS_Ref# RegEDS_K_Ref# RegEDS_T# RegEDS_Kp# RegEDS_Ki# RegEDS_Max# "
                     "RegEDS_Out#")},
        {0x40, words("RTd_Trt# RTd_Kp# RTd_Ki# RTd_Out# RTq_Out#")},
        {0x50, words("RTr_Adaptation#_Registr RTr_TRtr# RTr_Trmax# RTr_Trmin# RTr_Rr# "
                     "ALm_Adaptation#_Registr ALm_TAlm_PS# ALm_Lmmax_PS# ALm_Lmmin_PS# "
                     "ALm_Lm_PS# ARs_Adaptation#_Registr ARs_TArs_PS# ARs_Rsmax_PS# "
                     "ARs_Rsmin_PS# ARs_Rs_PS#")},
        {0x60, words("Obs_Tst# Obs_MaxOut# Obs_Out# Obs_Out#_fr")},
        {0x70, words("Isnom# Nrnom# Nrmax# Usnom# Fsnom# Zp# Rs# Ls# J# J#_fr Rr# Lm# Enom# "
                     "PsiF# K_Us# Max_Us# Fsmax#")},
        {0x90, words("Enc_type# Enc_Nmark# Enc_Nmark#_fr Enc_Acorr# Enc_Direction#_Registr "
                     "Enc_AutoPhase#_Registr Enc_Eval_Acorr#_Registr")},
        {0xA0, words("I2T# KI2T# TI2T# Nr_Nrmax# Ttp# TermProtect#_Registr")},
        {0xB0, words("S_Comp_Registr FFS_Level_PS# FFS_K_PS# FFS_Tfilter_PS#")},
        {0xC0, words("StaticRule_Ku5_PS# StaticRule_Ku10_PS# StaticRule_Ku25_PS# "
                     "StaticRule_Ku50_PS# StaticRule_Ku100_PS#")},
        {0xD0, words("MR_S_Comp_Registr RM_Trm_PS# RM_Kp_PS# RM_Ki_PS#")},
        {0xE0, {q("СС_Level_PS#"), q("СС_Tcc_PS#")}},
        {0xF0, {q("СС_Kst_PS#"), q("СС_Tst_PS#")}},
    };
    for (int set = 1; set <= 4; ++set) {
        for (const auto& group : setGroups) {
            QStringList names = forSet(group.second, set);
            if (group.first == 0xB0 && set == 1)
                names[0] = q("FR_S_Comp_Registr");
            if (group.first == 0xD0 && set == 4)
                names[0] = q("RM_Ena_Reg_PS1");
            blocks.append({registerSetBases[set - 1] + group.first, false, names});
        }
    }
    blocks.append({0x3300, false,
                   words("MS_DM_Register MS_TR_Register MS_ZV_Register MS_User_Password "
                         "MS_Supervisor_Password MS_ADC_Register MS_ZeroCorr1 MS_KCorr1 "
                         "MS_ZeroCorr2 MS_KCorr2 MS_TLevel MS_TVolt")});
    blocks.append({0x3400, false, words("SM_Register SM_BRL_Tt")});
    blocks.append({0x3420, false, words("SM_PS_TimeConst SM_PS_Kmax SM_PS_Kmin")});
    return blocks;
}

QVector<Block> bitBlocks() {
    QVector<Block> blocks;
    blocks.append({0x4100, true, words("Reset BlcOff Enable Direct Fast_Stop Ext_Iogr")});
    blocks.append({0x4130, true,
                   numbered("LIN", 1, 12, "_State") + numbered("TOUT", 1, 4, "_State") +
                       numbered("ROUT", 1, 2, "_State") + numbered("LIN", 13, 16, "_old_State")});
    blocks.append({0x4300, true, {q("Resetup")}});
    blocks.append({0x4310, true,
                   words("AutoSetup AS_RegSpeed1 AS_RegSpeed2 AS_RegSpeed3 AS_RegSpeed4 "
                         "AS_RegT1 AS_RegT2 AS_REDS1 AS_REDS2")});
    blocks.append(
        {0x4320, true, words("AIN_VIN1_AutoZS AIN_VIN2_AutoZS AIN_CIN1_AutoZS AIN_CIN2_AutoZS")});
    blocks.append({0x4330, true,
                   words("IMPOUT_PO1Mode IMPOUT_PO2Mode TO1_State TO2_State TO3_State "
                         "TO4_State IND1_State IND2_State FUNC1_Eval FUNC2_Eval FUNC3_Eval "
                         "FUNC4_Eval")});
    blocks.append({0x4350, true, words("MODBUS_AcsMode CAN_AcsMode MODBUS_Mode MODBUS_DR")});
    const QVector<QPair<int, QStringList>> setGroups = {
        {0x00, words("TR_Ena# TR_In#")},
        {0x10, words("ZI_ZM#")},
        {0x20, words("RS_Ena#")},
        {0x50, words("RTr_Adaptation# ALm_Adaptation_PS# ARs_Adaptation_PS#")},
        {0x90, words("Enc_Direction# Enc_AutoPhase# Enc_Eval_Acorr#")},
        {0xA0, words("TermProtect#")},
        {0xB0, words("FFS_Ena_PS#")},
        {0xD0, words("RM_Ena_PS#")},
    };
    for (int set = 1; set <= 4; ++set) {
        for (const auto& group : setGroups)
            blocks.append({bitSetBases[set - 1] + group.first, true, forSet(group.second, set)});
    }
    blocks.append({0x5300, true,
                   words("MS_Debug MS_TimeReset MS_ZV_Setup MS_ZeroSet1 MS_KoefSet1 "
                         "MS_ZeroSet2 MS_KoefSet2")});
    blocks.append({0x5400, true, words("SM_BRL_Ena SM_DB_Ena SM_PS_Ena")});
    return blocks;
}

const char* const bitTableTitle = "$$$$$$$ ТАБЛИЦА БИТОВЫХ ФЛАГОВ $$$$$$$";

class DeliveredRegisterMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        map = std::make_unique<RegisterMap>();
        loaded =
            map->load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")), &loadError);
    }
    static void TearDownTestSuite() { map.reset(); }

    void SetUp() override {
        ASSERT_TRUE(loaded) << loadError.toStdString();
        ASSERT_TRUE(map->rowErrors().isEmpty())
            << map->rowErrors().join(QLatin1Char('\n')).toStdString();
    }

    static const RegisterRow& rowNamed(const char* name2) {
        const int pos = map->find(q(name2));
        EXPECT_GE(pos, 0) << name2;
        return map->row(pos < 0 ? 0 : pos);
    }

    static std::unique_ptr<RegisterMap> map;
    static bool loaded;
    static QString loadError;
};

std::unique_ptr<RegisterMap> DeliveredRegisterMap::map;
bool DeliveredRegisterMap::loaded = false;
QString DeliveredRegisterMap::loadError;

} // namespace

TEST_F(DeliveredRegisterMap, RowCountsAndIds) {
    int registers = 0, bits = 0, sections = 0;
    for (const RegisterRow& row : map->rows()) {
        if (row.isSection())
            ++sections;
        else if (row.isBit)
            ++bits;
        else
            ++registers;
    }
    EXPECT_EQ(map->size(), 1108);
    EXPECT_EQ(registers, 738);
    EXPECT_EQ(bits, 120);
    EXPECT_EQ(sections, 250);
    EXPECT_EQ(map->row(0).id, 1);
    EXPECT_EQ(map->rows().last().id, 1195);
    for (int i = 1; i < map->size(); ++i)
        ASSERT_LT(map->row(i - 1).id, map->row(i).id) << "at position " << i;
    EXPECT_EQ(map->autoIncValue(), 1196);
}

TEST_F(DeliveredRegisterMap, BlocksSitAtConsecutiveAddressesInListedOrder) {
    QHash<QPair<bool, int>, int> byAddress;
    for (int i = 0; i < map->size(); ++i) {
        const RegisterRow& row = map->row(i);
        if (!row.isSection()) {
            EXPECT_FALSE(byAddress.contains({row.isBit, row.addr})) << row.addr;
            byAddress.insert({row.isBit, row.addr}, i);
        }
    }
    int covered = 0;
    int previousEnd = -1;
    for (const Block& block : registerBlocks() + bitBlocks()) {
        SCOPED_TRACE(block.names.first().toStdString());
        const int first = byAddress.value({block.bits, block.base}, -1);
        ASSERT_GE(first, 0) << "no row at " << block.base;
        EXPECT_GT(first, previousEnd) << "block out of order";
        int pos = first;
        for (int i = 0; i < block.names.size(); ++i, ++pos) {
            while (pos < map->size() && map->row(pos).isSection())
                ++pos;
            ASSERT_LT(pos, map->size());
            const RegisterRow& row = map->row(pos);
            EXPECT_EQ(row.name2, block.names[i]);
            EXPECT_EQ(row.addr, block.base + i) << block.names[i].toStdString();
            EXPECT_EQ(row.isBit, block.bits) << block.names[i].toStdString();
        }
        previousEnd = pos - 1;
        covered += block.names.size();
    }
    EXPECT_EQ(covered, 858) << "address rows outside the listed blocks";
}

TEST_F(DeliveredRegisterMap, BitTableTitleSeparatesRegistersFromBits) {
    int title = -1;
    for (int i = 0; i < map->size(); ++i) {
        if (map->row(i).desc == q(bitTableTitle)) {
            EXPECT_EQ(title, -1) << "title occurs twice";
            title = i;
        }
    }
    ASSERT_GE(title, 0);
    for (int i = 0; i < map->size(); ++i) {
        const RegisterRow& row = map->row(i);
        if (row.isSection())
            continue;
        EXPECT_EQ(row.isBit, i > title) << row.name2.toStdString();
        if (row.isBit) {
            EXPECT_GE(row.addr, 16640);
            EXPECT_LE(row.addr, 21506);
        } else {
            EXPECT_GE(row.addr, 8448);
            EXPECT_LE(row.addr, 13346);
        }
    }
}

TEST_F(DeliveredRegisterMap, FlagClassesHaveTheirCounts) {
    struct FlagClass {
        const char* flags;
        bool bit;
        int rows;
    };
    const FlagClass classes[] = {
        {"00101011", false, 247}, {"00100010", false, 90}, {"00001000", false, 69},
        {"00100011", false, 45},  {"01001000", false, 32}, {"00000000", false, 30},
        {"00101000", false, 29},  {"00100000", false, 29}, {"01101010", false, 18},
        {"00101010", false, 14},  {"11110000", false, 14}, {"10101000", false, 14},
        {"10001000", false, 12},  {"00101001", false, 12}, {"11010000", false, 11},
        {"00000010", false, 8},   {"11110010", false, 8},  {"10101010", false, 8},
        {"11110011", false, 8},   {"10101011", false, 8},  {"00110011", false, 8},
        {"00100001", false, 8},   {"00110000", false, 4},  {"00001001", false, 4},
        {"00001011", false, 4},   {"01100000", false, 2},  {"10010000", false, 1},
        {"01101000", false, 1},   {"00001011", true, 44},  {"00001010", true, 38},
        {"00000000", true, 22},   {"00001000", true, 14},  {"00000010", true, 2},
    };
    QMap<QPair<QString, bool>, int> counts;
    for (const RegisterRow& row : map->rows()) {
        ASSERT_EQ(row.flags.size(), 10) << row.id;
        if (!row.isSection())
            ++counts[{row.flags.left(8), row.isBit}];
    }
    int classified = 0;
    for (const FlagClass& c : classes) {
        EXPECT_EQ(counts.value({q(c.flags), c.bit}), c.rows)
            << c.flags << (c.bit ? " bit" : " register");
        classified += c.rows;
    }
    EXPECT_EQ(classified, 858);
}

TEST_F(DeliveredRegisterMap, SetNumberInFlagPositionsNineAndTen) {
    const char* const setBits[4] = {"00", "01", "10", "11"};
    for (const RegisterRow& row : map->rows()) {
        int set = 0;
        for (int s = 0; s < 4; ++s) {
            const int base = row.isBit ? bitSetBases[s] : registerSetBases[s];
            if (!row.isSection() && row.addr >= base && row.addr < base + 0x100)
                set = s + 1;
        }
        EXPECT_EQ(row.flags.mid(8), q(set ? setBits[set - 1] : "00"))
            << row.name2.toStdString() << " " << row.addr;
    }
}

TEST_F(DeliveredRegisterMap, PairsAreFollowedByTheirLowWord) {
    int pairs = 0;
    for (int i = 0; i < map->size(); ++i) {
        const RegisterRow& row = map->row(i);
        if (row.isSection() || row.isBit || !row.isPairHigh())
            continue;
        ++pairs;
        ASSERT_GE(map->next(i), 0);
        const RegisterRow& low = map->row(map->next(i));
        SCOPED_TRACE(row.name2.toStdString());
        EXPECT_EQ(low.name2, row.name2 + QStringLiteral("_fr"));
        EXPECT_EQ(low.addr, row.addr + 1);
        EXPECT_FALSE(row.scaleEmpty);
        EXPECT_FALSE(low.scaleEmpty);
        if (row.name2 == QLatin1String("TechParam")) {
            EXPECT_EQ(row.scale, 0.001);
            EXPECT_EQ(low.scale, 0.001);
        } else {
            EXPECT_EQ(row.scale, 65536.0 * low.scale);
        }
    }
    EXPECT_EQ(pairs, 54);
    for (int i = 0; i < map->size(); ++i) {
        const RegisterRow& row = map->row(i);
        if (row.name2.endsWith(QLatin1String("_fr"))) {
            ASSERT_GT(i, 0);
            EXPECT_TRUE(map->row(i - 1).isPairHigh()) << row.name2.toStdString();
        }
    }
}

TEST_F(DeliveredRegisterMap, FixedRows) {
    struct Fixed {
        int id, addr;
        bool bit;
        const char* mask;
        const char* flags;
        const char* name;
        const char* name2;
        const char* scale; // nullptr: empty
        const char* desc;  // nullptr: not fixed
    };
    const Fixed rows[] = {
        {1, 0, false, "", "0000000000", "No", "No", nullptr, "##### Параметры меню МОНИТОР #####"},
        {2, 8448, false, "", "1101000000", "Current_Speed_Control+2", "Zadanie", "1.0",
         "Текущее значение задания. Целая часть"},
        {3, 8449, false, "", "1000100000", "Current_Speed_Control", "Zadanie_fr",
         "1.52587890625e-05", "Текущее значение задания.Дробная часть"},
        {8, 8454, false, "", "0000100000", "Is_phase", "Iss", "0.01", nullptr},
        {9, 8455, false, "", "0100100000", "M_el_Ind", "Torque", "0.01", nullptr},
        {38, 8473, false, "", "1001000000", "RunningHours_Val+2", "WorkTime", "65536.0", nullptr},
        {39, 8474, false, "", "1000100000", "RunningHours_Val", "WorkTime_fr", "1.0", nullptr},
        {135, 8960, false, "", "0010001000", "Parametr_Set_Number", "CurrParamSet", "0.0",
         "Номер активного набора параметров"},
        {136, 8961, false, "", "0010001000", "Mod_Freq_Ind", "Fpwm", "500.0", nullptr},
        {240, 9218, false, "", "0110000000", "Analog_Shift_A", "AOUT_ZSDAC1", "0.1", nullptr},
        {543, 10101, false, "", "0010001101", "Pole_Number+1", "Zp2", "0.0", nullptr},
        {597, 10498, false, "", "0010101110", "TechReg_PropKoef_3", "TR_Kp3", "0.01", nullptr},
        {806, 12664, false, "", "0011001111", "J_Ind+14", "J4", "6.5536", nullptr},
        {807, 12665, false, "", "0010101111", "J_Ind+12", "J4_fr", "0.0001", nullptr},
        {880, 16640, true, "00010000", "0000100000", "ErrReset_Intern_Signal", "Reset", nullptr,
         nullptr},
        {1030, 18320, true, "00000010", "0000101101", "Speed_Sens_Flags", "Enc_Direction2", nullptr,
         nullptr},
    };
    QHash<int, int> byId;
    for (int i = 0; i < map->size(); ++i)
        byId.insert(map->row(i).id, i);
    for (const Fixed& f : rows) {
        SCOPED_TRACE(f.id);
        ASSERT_TRUE(byId.contains(f.id));
        const RegisterRow& row = map->row(byId.value(f.id));
        EXPECT_EQ(row.addr, f.addr);
        EXPECT_EQ(row.isBit, f.bit);
        EXPECT_EQ(row.bitMask, q(f.mask));
        EXPECT_EQ(row.flags, q(f.flags));
        EXPECT_EQ(row.name, q(f.name));
        EXPECT_EQ(row.name2, q(f.name2));
        EXPECT_EQ(row.scaleEmpty, f.scale == nullptr);
        if (f.scale) {
            EXPECT_EQ(row.scale, q(f.scale).toDouble());
        }
        if (f.desc) {
            EXPECT_EQ(row.desc, q(f.desc));
        }
    }
}

TEST_F(DeliveredRegisterMap, EveryRowDescribedAndSectionsCarryALevel) {
    const char* const levels[] = {"#####",      "+++++",      "----------",
                                  "..........", "==========", "$$$$$$$"};
    for (const RegisterRow& row : map->rows()) {
        EXPECT_FALSE(row.desc.trimmed().isEmpty()) << row.id;
        EXPECT_LE(row.desc.size(), 100) << row.id;
        if (row.isSection()) {
            EXPECT_EQ(row.addr, 0) << row.id;
            EXPECT_EQ(row.name, QLatin1String("No")) << row.id;
            bool titled = false;
            for (const char* level : levels)
                titled = titled || row.desc.startsWith(q(level));
            EXPECT_TRUE(titled) << row.desc.toStdString();
        } else if (row.isBit) {
            EXPECT_TRUE(row.scaleEmpty) << row.name2.toStdString();
            EXPECT_EQ(row.bitMask.size(), 8);
            EXPECT_EQ(row.bitMask.count(QLatin1Char('1')), 1) << row.name2.toStdString();
        } else {
            EXPECT_TRUE(row.bitMask.isEmpty()) << row.name2.toStdString();
        }
    }
}

TEST_F(DeliveredRegisterMap, ScalesOfIndexAndSpeedSettings) {
    for (int set = 1; set <= 4; ++set) {
        const QString n = QString::number(set);
        EXPECT_EQ(map->findRow(QStringLiteral("Nrmax") + n)->scale, 0.03125);
        const RegisterRow* zp = map->findRow(QStringLiteral("Zp") + n);
        EXPECT_FALSE(zp->scaleEmpty);
        EXPECT_EQ(zp->scale, 0.0);
    }
    EXPECT_EQ(rowNamed("CurrParamSet").scale, 0.0);
    EXPECT_FALSE(rowNamed("CurrParamSet").scaleEmpty);
    // Cyrillic С, not Latin C.
    EXPECT_GE(map->find(q("СС_Level_PS1")), 0);
    EXPECT_LT(map->find(QStringLiteral("CC_Level_PS1")), 0);
}

TEST_F(DeliveredRegisterMap, LookupsFindTheFirstRowOfAName) {
    struct Case {
        const char* name;
        int addr;
        int occurrences;
    };
    const Case cases[] = {
        {"No", 0, 250},
        {"TO_IND_State", 0x2400 + 11, 2},
        {"MR_S_Comp_Registr", 0x2500 + 0xD0, 3},
        {"S_Comp_Registr", 0x2700 + 0xB0, 3},
        {"Zadanie", 8448, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pos = map->find(q(c.name));
        ASSERT_GE(pos, 0);
        EXPECT_EQ(map->row(pos).addr, c.addr);
        int occurrences = 0;
        int firstPos = -1;
        for (int i = 0; i < map->size(); ++i) {
            if (map->row(i).name2 == q(c.name)) {
                if (firstPos < 0)
                    firstPos = i;
                ++occurrences;
            }
        }
        EXPECT_EQ(occurrences, c.occurrences);
        EXPECT_EQ(pos, firstPos);
    }
    EXPECT_EQ(map->find(QStringLiteral("No")), 0);
    EXPECT_EQ(map->find(QStringLiteral("zadanie")), -1) << "lookups are case-sensitive";
}

TEST_F(DeliveredRegisterMap, RangesResolveToRegisterBlocks) {
    struct Case {
        const char* first;
        const char* last;
        int start;
        int count;
        const char* lastRow;
        bool sectionsInside;
    };
    const Case cases[] = {
        {"Zadanie", "Nr", 8448, 6, "Nr_fr", false},
        {"Zadanie", "WorkTime", 8448, 27, "WorkTime_fr", true},
        {"AIN_AutoZS", "AIN_VIN2_Tfilter", 9008, 11, "AIN_VIN2_Tfilter", true},
        {"J1", "J1", 0x2500 + 0x78, 2, "J1_fr", false},
        {"Iss", "Iss", 8454, 1, "Iss", false},
        {"Reset", "Ext_Iogr", 16640, 6, "Ext_Iogr", false},
        {"BR_R", "Units_Ar", 9344, 8, "Units_Ar", true},
        {"TR_Kp2", "TR_Out2", 0x2700 + 2, 9, "TR_Out2_fr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last);
        RegisterRange range;
        ASSERT_TRUE(map->range(q(c.first), q(c.last), &range));
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.count, c.count);
        ASSERT_FALSE(range.rows.isEmpty());
        EXPECT_EQ(map->row(range.rows.last()).name2, q(c.lastRow));
        bool sawSection = false;
        int expected = range.start;
        for (int i = 0; i < range.rows.size(); ++i) {
            const RegisterRow& row = map->row(range.rows[i]);
            if (row.isSection()) {
                sawSection = true;
                EXPECT_EQ(range.registers[i], -1);
                continue;
            }
            // The register after the previous address row, which is also the row's own address.
            EXPECT_EQ(range.registers[i], expected) << row.name2.toStdString();
            EXPECT_EQ(range.registers[i], row.addr) << row.name2.toStdString();
            ++expected;
        }
        EXPECT_EQ(expected - range.start, range.count);
        EXPECT_EQ(sawSection, c.sectionsInside);
    }
}

TEST_F(DeliveredRegisterMap, EveryBlockResolvesAsOneRange) {
    for (const Block& block : registerBlocks() + bitBlocks()) {
        // A repeated name finds its first row only, so a block opening with one is resolved
        // from its second row.
        const bool repeatedFirst = block.names.first() == QLatin1String("S_Comp_Registr") ||
                                   block.names.first() == QLatin1String("MR_S_Comp_Registr");
        const int skip = repeatedFirst ? 1 : 0;
        QString last = block.names.last();
        if (last.endsWith(QLatin1String("_fr")))
            last.chop(3); // a range names the high word and brings its low word along
        SCOPED_TRACE(block.names.first().toStdString() + ".." + last.toStdString());
        RegisterRange range;
        ASSERT_TRUE(map->range(block.names.at(skip), last, &range));
        EXPECT_EQ(range.start, block.base + skip);
        EXPECT_EQ(range.count, block.names.size() - skip);
        for (int i = 0; i < range.rows.size(); ++i) {
            if (range.registers[i] >= 0) {
                EXPECT_EQ(range.registers[i], map->row(range.rows[i]).addr);
            }
        }
    }
}
