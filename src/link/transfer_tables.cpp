#include "transfer_tables.h"

namespace TransferTables {

namespace {

// Schema types as bits: 1 << code; codes outside 1..4 share bit 0.
enum : unsigned {
    OTHER = 1u << 0,
    SIO = 1u << 1,
    VIC = 1u << 2,
    VSC = 1u << 3,
    VIO = 1u << 4,
    ALL = SIO | VIC | VSC | VIO | OTHER,
    KNOWN = SIO | VIC | VSC | VIO,
};

constexpr char R = 'R';
constexpr char B = 'B';
constexpr char L = 'L';
constexpr char X = 'X';

struct Entry {
    unsigned types;
    const char* progress; // nullptr: same section as before
    char kind;
    const char* first;
    const char* last;
};

unsigned typeBit(SchemaType schemaType) {
    return SchemaTypes::isCreatable(schemaType) ? 1u << SchemaTypes::code(schemaType) : OTHER;
}

// In the set tables '#' stands for the set number. Names are the register map's keys.
const Entry receiveTable[] = {
    {ALL, "Чтение раздела: История отключений", R, "History1", "History4"},
    {ALL, "Чтение раздела: Инициализация", R, "CurrParamSet", "Psswrd2"},
    {SIO, "Чтение раздела: Автонастройка", B, "AutoSetup", "AutoSetup"},
    {VIC | VIO, "Чтение раздела: Автонастройка", B, "AS_RegSpeed1", "AS_REDS2"},
    {VSC, "Чтение раздела: Автонастройка", B, "AS_RegSpeed1", "AS_RegT1"},
    {ALL, "Чтение раздела: Управление", R, "Control_VIN1", "Control_Accel"},
    {ALL, "Чтение раздела: Аналоговые входы", R, "AIN_AutoZS", "AIN_VIN2_DeadSpace"},
    {ALL, nullptr, R, "AIN_CIN1_Tfilter", "AIN_CIN2_DeadSpace"},
    {ALL, "Чтение раздела: Логические входы", R, "LIN1", "LIN12"},
    {SIO, "Чтение раздела: Цифровой потенциометр", R, "Step0Nr", "DP_OgrNr_DOWN"},
    {VIC | VSC | VIO | OTHER, "Чтение раздела: Цифровой потенциометр", R, "Step0Nr", "DP_ExtIOgr"},
    {ALL, "Чтение раздела: Аналоговые выходы", R, "AOUT_DAC1", "AOUT_ZSDAC2"},
    {ALL, "Чтение раздела: Импульсные выходы", R, "IMPOUT_PO1", "IMPOUT_KPO2"},
    {ALL, nullptr, B, "IMPOUT_PO1Mode", "IMPOUT_PO2Mode"},
    {ALL, "Чтение раздела: Транзисторные выходы", B, "TO1_State", "TO4_State"},
    {ALL, nullptr, R, "TO1_FUNC", "TO4_FUNC"},
    {ALL, "Чтение раздела: Релейные выходы", R, "RO1", "RO2"},
    {ALL, "Чтение раздела: Индикаторы", B, "IND1_State", "IND2_State"},
    {ALL, nullptr, R, "IND1_FUNC", "IND2_FUNC"},
    {ALL, "Чтение раздела: Параметры Функций", B, "FUNC1_Eval", "FUNC4_Eval"},
    {ALL, nullptr, R, "FUNC1_Val", "FUNC4_Delay"},
    {ALL, "Чтение раздела: Fieldbus", B, "MODBUS_AcsMode", "MODBUS_Mode"},
    {ALL, nullptr, R, "MODBUS_ID", "MODBUS_Timeout"},
    {SIO, "Чтение раздела: Балластный резистор", R, "BR_R", "Restart_Interval"},
    {VIC | VSC | VIO | OTHER, "Чтение раздела: Балластный резистор", R, "BR_R", "Units_Ar"},
    {SIO | VIC | VIO, "Чтение раздела: Спец. режимы", B, "SM_BRL_Ena", "SM_BRL_Ena"},
    {SIO | VIC | VIO, nullptr, R, "SM_BRL_Tt", "SM_BRL_Tt"},
    {SIO, nullptr, R, "SM_PS_TimeConst", "SM_PS_Kmin"},
    {SIO, "Чтение раздела: Спец. режимы", B, "SM_PS_Ena", "SM_PS_Ena"},
    {OTHER, nullptr, X, "", ""},
};

const Entry receiveSetTable[] = {
    {SIO | VIO, "Чтение раздела: Набор параметров #", B, "TR_Ena#", "TR_Ena#"},
    {VIC | VSC, "Чтение раздела: Набор параметров #", B, "TR_Ena#", "TR_In#"},
    {KNOWN, nullptr, R, "TR_Kp#", "TR_Out#"},
    {KNOWN, nullptr, R, "ZI_Tr#", "ZI_Ttk#"},
    {KNOWN, nullptr, B, "ZI_ZM#", "ZI_ZM#"},
    // SIO
    {SIO, nullptr, B, "FFS_Ena_PS#", "FFS_Ena_PS#"},
    {SIO, nullptr, R, "FFS_Level_PS#", "FFS_Tfilter_PS#"},
    {SIO, nullptr, R, "StaticRule_Ku5_PS#", "StaticRule_Ku100_PS#"},
    {SIO, nullptr, R, "RM_Trm_PS#", "RM_Ki_PS#"},
    {SIO, nullptr, B, "RM_Ena_PS#", "RM_Ena_PS#"},
    {SIO, nullptr, R, "СС_Level_PS#", "СС_Tcc_PS#"},
    {SIO, nullptr, R, "СС_Kst_PS#", "СС_Tst_PS#"},
    {SIO, nullptr, R, "Isnom#", "Fsmax#"},
    {SIO, nullptr, R, "I2T#", "Ttp#"},
    // vector types
    {VIC | VSC | VIO, nullptr, B, "RS_Ena#", "RS_Ena#"},
    {VIC, nullptr, R, "RS_Tcount#", "RS_K_dinred_2zone#"},
    {VSC, nullptr, R, "RS_Tcount#", "RS_Out#"},
    {VIO, nullptr, R, "RS_Tfilter#", "RS_K_dinred_2zone#"},
    {VIC | VSC | VIO, nullptr, R, "RTd_Trt#", "RTq_Out#"},
    {VIC | VIO, nullptr, R, "Isnom#", "Lm#"},
    {VSC, nullptr, R, "Isnom#", "J#"},
    {VSC, nullptr, R, "Enom#", "PsiF#"},
    {VIC, nullptr, R, "Enc_type#", "Enc_Nmark#"},
    {VSC, nullptr, R, "Enc_type#", "Enc_Acorr#"},
    {VIO, nullptr, R, "ALm_TAlm_PS#", "ARs_Rs_PS#"},
    {VIC | VSC, nullptr, B, "Enc_Direction#", "Enc_AutoPhase#"},
    {VIO, nullptr, B, "ALm_Adaptation_PS#", "ARs_Adaptation_PS#"},
    {VIC | VSC | VIO, nullptr, R, "I2T#", "Ttp#"},
    {VIC | VSC | VIO, nullptr, B, "TermProtect#", "TermProtect#"},
    {VIC | VIO, nullptr, R, "RegEDS_Ref#", "RegEDS_Out#"},
    {VIC, nullptr, R, "RTr_TRtr#", "RTr_Rr#"},
    {VIC, nullptr, B, "RTr_Adaptation#", "RTr_Adaptation#"},
    {VIO, nullptr, R, "Obs_Tst#", "Obs_Out#"},
};

const Entry transmitTable[] = {
    {ALL, "Запись раздела: Инициализация", R, "Fpwm", "Udc_nom"},
    {SIO, "Запись раздела: Автонастройка", B, "AutoSetup", "AutoSetup"},
    {VIC | VIO, "Запись раздела: Автонастройка", B, "AS_RegSpeed1", "AS_REDS2"},
    {VSC, "Запись раздела: Автонастройка", B, "AS_RegSpeed1", "AS_RegT1"},
    {ALL, "Запись раздела: Логические входы", R, "LIN1", "LIN12"},
    {SIO, "Запись раздела: Цифровой потенциометр", R, "Step0Nr", "DP_OgrNr_DOWN"},
    {VIC | VSC | VIO | OTHER, "Запись раздела: Цифровой потенциометр", R, "Step0Nr", "DP_ExtIOgr"},
    {ALL, "Запись раздела: Аналоговые выходы", R, "AOUT_DAC1", "AOUT_ZSDAC2"},
    {ALL, "Запись раздела: Импульсные выходы", B, "IMPOUT_PO1Mode", "IMPOUT_PO2Mode"},
    {ALL, nullptr, R, "IMPOUT_PO1", "IMPOUT_KPO2"},
    {ALL, "Запись раздела: Транзисторные выходы", B, "TO1_State", "TO4_State"},
    {ALL, nullptr, R, "TO1_FUNC", "TO4_FUNC"},
    {ALL, "Запись раздела: Релейные выходы", R, "RO1", "RO2"},
    {ALL, "Запись раздела: Индикаторы", B, "IND1_State", "IND2_State"},
    {ALL, nullptr, R, "IND1_FUNC", "IND2_FUNC"},
    {ALL, "Запись раздела: Параметры Функций", B, "FUNC1_Eval", "FUNC4_Eval"},
    {ALL, nullptr, R, "FUNC1_Val", "FUNC1_Delay"},
    {ALL, nullptr, R, "FUNC2_Val", "FUNC2_Delay"},
    {ALL, nullptr, R, "FUNC3_Val", "FUNC3_Delay"},
    {ALL, nullptr, R, "FUNC4_Val", "FUNC4_Delay"},
    {SIO, "Запись раздела: Балластный резистор", R, "BR_R", "Restart_Interval"},
    {VIC | VSC | VIO | OTHER, "Запись раздела: Балластный резистор", R, "BR_R", "Units_Ar"},
    {ALL, "Запись раздела: Fieldbus", B, "MODBUS_Mode", "MODBUS_Mode"},
    {ALL, nullptr, R, "MODBUS_ID", "MODBUS_Timeout"},
    {VSC, nullptr, L, "", ""},
    {SIO | VIC | VIO, "Запись раздела: Специальные режимы", B, "SM_BRL_Ena", "SM_BRL_Ena"},
    {SIO | VIC | VIO, nullptr, R, "SM_BRL_Tt", "SM_BRL_Tt"},
    {SIO, nullptr, R, "SM_PS_TimeConst", "SM_PS_Kmin"},
    {SIO, nullptr, B, "SM_PS_Ena", "SM_PS_Ena"},
    {SIO | VIC | VIO, nullptr, L, "", ""},
    {OTHER, nullptr, X, "", ""},
};

const Entry transmitSetTable[] = {
    {KNOWN, "Запись раздела: Набор параметров #", B, "TR_Ena#", "TR_Ena#"},
    {KNOWN, nullptr, R, "TR_Kp#", "TR_DOWNmax#"},
    {KNOWN, nullptr, R, "ZI_Tr#", "ZI_Ttk#"},
    {KNOWN, nullptr, B, "ZI_ZM#", "ZI_ZM#"},
    // SIO
    {SIO, nullptr, B, "FFS_Ena_PS#", "FFS_Ena_PS#"},
    {SIO, nullptr, R, "FFS_Level_PS#", "FFS_Tfilter_PS#"},
    {SIO, nullptr, R, "StaticRule_Ku5_PS#", "StaticRule_Ku100_PS#"},
    {SIO, nullptr, R, "RM_Trm_PS#", "RM_Ki_PS#"},
    {SIO, nullptr, B, "RM_Ena_PS#", "RM_Ena_PS#"},
    {SIO, nullptr, R, "СС_Level_PS#", "СС_Tcc_PS#"},
    {SIO, nullptr, R, "СС_Kst_PS#", "СС_Tst_PS#"},
    {SIO, nullptr, R, "Isnom#", "Lm#"},
    {SIO, nullptr, R, "Fsmax#", "Fsmax#"},
    {SIO, nullptr, R, "I2T#", "Ttp#"},
    // vector types
    {VIC | VSC | VIO, nullptr, B, "RS_Ena#", "RS_Ena#"},
    {VIC | VSC, nullptr, R, "RS_Tcount#", "RS_max#"},
    {VIO, nullptr, R, "RS_Tfilter#", "RS_max#"},
    {VIC | VSC | VIO, nullptr, R, "RTd_Trt#", "RTd_Ki#"},
    {VIC | VSC | VIO, nullptr, R, "Isnom#", "J#"},
    {VIC | VIO, nullptr, R, "Rr#", "Lm#"},
    {VSC, nullptr, R, "Enom#", "Enom#"},
    {VIC, nullptr, R, "Enc_type#", "Enc_Nmark#"},
    {VSC, nullptr, R, "Enc_type#", "Enc_Acorr#"},
    {VIO, nullptr, R, "ALm_TAlm_PS#", "ALm_Lmmin_PS#"},
    {VIC | VSC, nullptr, B, "Enc_Direction#", "Enc_AutoPhase#"},
    {VIO, nullptr, B, "ALm_Adaptation_PS#", "ARs_Adaptation_PS#"},
    {VIC | VSC | VIO, nullptr, R, "I2T#", "Ttp#"},
    {VIC | VSC | VIO, nullptr, B, "TermProtect#", "TermProtect#"},
    {VIC | VSC, nullptr, B, "TR_In#", "TR_In#"},
    {VIO, nullptr, R, "ARs_TArs_PS#", "ARs_Rsmin_PS#"},
    {VIC | VIO, nullptr, R, "RS_L_ogr_2zone#", "RS_K_dinred_2zone#"},
    {VIC | VIO, nullptr, R, "RegEDS_K_Ref#", "RegEDS_Max#"},
    {VIC, nullptr, R, "RTr_TRtr#", "RTr_Trmin#"},
    {VIO, nullptr, R, "Obs_Tst#", "Obs_MaxOut#"},
    {VIC, nullptr, B, "RTr_Adaptation#", "RTr_Adaptation#"},
};

Kind kindOf(char c) {
    switch (c) {
    case B:
        return Kind::Bits;
    case L:
        return Kind::ListL;
    case X:
        return Kind::Unsupported;
    default:
        return Kind::Registers;
    }
}

template <size_t N> QVector<Block> select(const Entry (&table)[N], SchemaType schemaType, int set) {
    const unsigned bit = typeBit(schemaType);
    const QString number = QString::number(set);
    auto resolve = [&](const char* text) {
        QString s = QString::fromUtf8(text);
        if (set > 0)
            s.replace(QLatin1Char('#'), number);
        return s;
    };
    QVector<Block> blocks;
    for (const Entry& e : table) {
        if (!(e.types & bit))
            continue;
        Block b;
        b.kind = kindOf(e.kind);
        if (e.progress)
            b.progress = resolve(e.progress);
        b.first = resolve(e.first);
        b.last = resolve(e.last);
        blocks.append(b);
    }
    return blocks;
}

} // namespace

QVector<Block> receiveSections(SchemaType schemaType) {
    return select(receiveTable, schemaType, 0);
}
QVector<Block> transmitSections(SchemaType schemaType) {
    return select(transmitTable, schemaType, 0);
}
QVector<Block> receiveSet(SchemaType schemaType, int set) {
    return select(receiveSetTable, schemaType, set);
}
QVector<Block> transmitSet(SchemaType schemaType, int set) {
    return select(transmitSetTable, schemaType, set);
}

QStringList listL() {
    QStringList names = {QStringLiteral("Control_VIN1"), QStringLiteral("Control_VIN2"),
                         QStringLiteral("Control_CIN1"), QStringLiteral("Control_CIN2"),
                         QStringLiteral("Control_Step"), QStringLiteral("Control_Accel")};
    static const char* const inputs[] = {"VIN1", "VIN2", "CIN1", "CIN2"};
    static const char* const fields[] = {"Tfilter",   "OP_UP",     "OP_DOWN",  "Umax_UP",
                                         "Umax_DOWN", "ZeroShift", "DeadSpace"};
    for (const char* input : inputs) {
        for (const char* field : fields)
            names << QStringLiteral("AIN_%1_%2").arg(QLatin1String(input), QLatin1String(field));
    }
    for (const char* input : inputs)
        names << QStringLiteral("AIN_%1_AutoZS").arg(QLatin1String(input));
    names << QStringLiteral("CurrParamSet");
    return names;
}

} // namespace TransferTables
