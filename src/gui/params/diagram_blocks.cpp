#include "gui/params/diagram_blocks.h"

#include <limits>

namespace DiagramBlocks {

namespace {

constexpr double none = std::numeric_limits<double>::quiet_NaN();

const RowDef block1Rows[] = {
    {"RS_Ena", "РегСкорости", RowKind::IndexListPerSet, Factor::None, "", 2, none, none, false,
     "Выкл.;Вкл.", "", "Активизация/блокировка регулятора скорости"},
    {"RS_Tfilter", "Тфильтра,с", RowKind::NumberPerSet, Factor::None, "###0.####", 4, 0.0001, 1,
     false, "", "", "Постоянная времени входного фильтра задания по скорости"},
    {"RS_Tcount", "Т счета,с", RowKind::NumberPerSet, Factor::None, "###0.####", 4, 0.0001, 0.125,
     false, "", "", "Длительность цикла расчета регулятора скорости"},
    {"RS_Trs", "Т кс,с", RowKind::NumberPerSet, Factor::None, "###0.####", 4, 0.0001, 0.5, false,
     "", "", "Постоянная времени контура скорости"},
    {"RS_Kp", "Кп рс", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false, "",
     "", "Коэффициент пропорциональной части регулятора скорости"},
    {"RS_Ki", "Ки", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false, "", "",
     "Коэффициент интегральной части регулятора скорости"},
    {"RS_max", "РС max,А", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false,
     "", "", "Ограничение выходного сигнала регулятора скорости"},
    {"RS_Out", "Выход РС,А", RowKind::NumberPerSet, Factor::None, "###0.#####;-###0.#####", 5, none,
     none, true, "", "", "Выходной сигнал регулятора скорости"},
};
const RowDef block2Rows[] = {
    {"Fpwm", "Fмодуляции, Гц", RowKind::ValueListCommon, Factor::None, "", 2, none, none, false,
     "2500;3000;3500;4000;4500;5000;5500;6000;6500;7000;7500;8000;8500;9000;9500;10000;10500;11000;"
     "11500;12000;12500;13000;13500;14000;14500;15000;15500;16000",
     "", ""},
    {"Udc_nom", "Udc ном, В", RowKind::NumberCommon, Factor::None, "###0", 0, 400, 600, false, "",
     "", ""},
};
const RowDef block3Rows[] = {
    {"RTd_Trt", "Т кт,с", RowKind::NumberPerSet, Factor::None, "###0.####", 4, none, none, false,
     "", "", "Постоянная времени контура тока"},
    {"RTd_Kp", "Кп рт", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false, "",
     "", "Коэффициент пропорциональной составляющей регулятора тока"},
    {"RTd_Ki", "Ки рт", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false, "",
     "", "Коэффициент интегральной составляющей регулятора тока"},
    {"RTq_Out", "Выход Iq,В", RowKind::NumberPerSet, Factor::None, "###0.#####;-###0.#####", 5,
     none, none, true, "", "", "Выходной сигнал регулятора активной составляющей тока"},
    {"RTd_Out", "Выход Id,В", RowKind::NumberPerSet, Factor::None, "###0.#####;-###0.#####", 5,
     none, none, true, "", "", "Выходной сигнал регулятора реактивной составляющей тока"},
};
const RowDef block4Rows[] = {
    {"Isnom", "Is ном, A", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, none, false, "",
     "", "Номинальный ток статора"},
    {"Nrnom", "Nr ном, об/мин", RowKind::NumberPerSet, Factor::Speed, "###0.##", 2, none, 10000,
     false, "", "", "Номинальная скорость вращения ротора"},
    {"Nrmax", "Nr max, об/мин", RowKind::NumberPerSet, Factor::Speed, "###0.##", 2, none, 10000,
     false, "", "", "Максимальная скорость вращения ротора"},
    {"Usnom", "Us ном, B", RowKind::NumberPerSet, Factor::None, "###0.##", 0, none, none, false, "",
     "", "Номинальное линейное напряжение статора"},
    {"Fsnom", "Fs ном, Гц", RowKind::NumberPerSet, Factor::None, "###0", 0, none, 400, false, "",
     "", "Номинальная частота напряжения статора"},
    {"Fsmax", "Fs max, Гц", RowKind::NumberPerSet, Factor::None, "###0", 0, none, 400, false, "",
     "", ""},
    {"Enom", "Е ном, В", RowKind::NumberPerSet, Factor::None, "###0", 0, none, none, false, "", "",
     "Номинальное действующее значение противоЭДС"},
    {"PsiF", "Psi_f, Вб", RowKind::NumberPerSet, Factor::None, "###0.####", 4, none, none, true, "",
     "", "Потокосцепление от постоянных магнитов, Вб"},
    {"Zp", "Zp", RowKind::NumberPerSet, Factor::None, "###0", 0, 1, 4, false, "", "",
     "Число пар полюсов"},
    {"Rs", "Rs, Ом", RowKind::NumberPerSet, Factor::None, "###0.#####", 3, none, none, false, "",
     "", "Активное сопротивление статора"},
    {"Rr", "Rr, Ом", RowKind::NumberPerSet, Factor::None, "###0.#####", 3, none, none, false, "",
     "", "Активное сопротивление ротора"},
    {"Ls", "Ls, Гн", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false, "",
     "", "Эквивалентная индуктивность рассеяния"},
    {"Lm", "Lm, Гн", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false, "",
     "", "Индуктивность намагничивания"},
    {"J", "J, кг*м2", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false, "",
     "", "Момент инерции"},
};
const RowDef block5Rows[] = {
    {"Enc_type", "Тип", RowKind::IndexListPerSet, Factor::None, "", 2, none, none, false,
     "ИМПУЛЬС;SIN;РЕЗОЛЬВЕР", "", "Тип выходного сигнала датчика скорости"},
    {"Enc_Nmark", "Число периодов", RowKind::NumberPerSet, Factor::None, "#####0", 0, none, none,
     false, "", "", "Число периодов выходного сигнала"},
    {"Enc_Direction", "Направление", RowKind::IndexListPerSet, Factor::None, "", 2, none, none,
     false, "Положительное;Отрицательное", "", "Направление вращения вала"},
    {"Enc_AutoPhase", "Автофазировка", RowKind::IndexListPerSet, Factor::None, "", 2, none, none,
     false, "Выкл.;Вкл.", "", "Автоматическая фазировка датчика скорости"},
    {"Enc_Acorr", "А к.д.", RowKind::NumberPerSet, Factor::Angle, "###0.##", 2, none, none, false,
     "", "", "Угол коррекции датчика скорости"},
};
const RowDef block6Rows[] = {
    {"RegEDS_K_Ref", "К задания", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, none,
     false, "", "", "К задания"},
    {"RegEDS_Ref", "Задание", RowKind::NumberPerSet, Factor::None, "###0.#", 1, none, none, true,
     "", "", "Уровень напряжения входа во вторую зону регулирования"},
    {"RegEDS_T", "Т кэ, с", RowKind::NumberPerSet, Factor::None, "###0.####", 4, none, none, false,
     "", "", "Постоянная времени контура противоЭДС"},
    {"RegEDS_Kp", "Кп рэ", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false,
     "", "", "Коэффициент пропорциональной составляющей регулятора противоЭДС"},
    {"RegEDS_Ki", "Ки рэ", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false,
     "", "", "Коэффициент интегральной составляющей регулятора противоЭДС"},
    {"RegEDS_Max", "РЭ max", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none,
     false, "", "", "Ограничение максимального выходного сигнала регулятора противоЭДС"},
    {"RegEDS_Out", "Выход РЭ", RowKind::NumberPerSet, Factor::None, "###0.#####;-###0.#####", 5,
     none, none, true, "", "", "Выходной сигнал регулятора противоЭДС"},
};
const RowDef block7Rows[] = {
    {"TR_Ena", "ТехРегулятор", RowKind::IndexListPerSet, Factor::None, "", 2, none, none, false,
     "Выкл.;Вкл.", "", "Активизация/блокировка технологического регулятора"},
    {"TR_In", "Вход ТР", RowKind::IndexListPerSet, Factor::None, "", 2, none, none, false, "ТП;Ar",
     "", "Выбор регулируемой переменной технологического регулятора"},
    {"TR_Kp", "Кп ТР", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 100, false, "", "",
     "Коэффициент пропорциональной части технологического регулятора"},
    {"TR_Ki", "Ки ТР", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 100, false, "", "",
     "Коэффициент интегральной части технологического регулятора"},
    {"TR_Kd", "Кд ТР", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 100, false, "", "",
     "Коэффициент дифференциальной части технологического регулятора"},
    {"TR_UPmax", "В ТРmax", RowKind::NumberPerSet, Factor::Speed, "###0.#####;-###0.#####", 5, none,
     none, false, "", "",
     "Верхняя граница диапазона выходного сигнала технологического регулятора"},
    {"TR_DOWNmax", "Н ТРmax", RowKind::NumberPerSet, Factor::Speed, "###0.#####;-###0.#####", 5,
     none, none, false, "", "",
     "Нижняя граница диапазона выходного сигнала технологического регулятора"},
    {"TR_Out", "Выход ТР", RowKind::NumberPerSet, Factor::None, "###0.#####;-###0.#####", 5, none,
     none, true, "", "", "Выходной сигнал технологического регулятора"},
};
const RowDef block8Rows[] = {
    {"ZI_Tr", "Тр1,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 3000, false, "", "",
     "Интенсивность разгона в линейной области 1-го участка"},
    {"ZI_Tt", "Тт1,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 3000, false, "", "",
     "Интенсивность торможения в линейной области 1-го участка"},
    {"ZI_Tr_2zone", "Тр2,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 3000, false,
     "", "", "Интенсивность разгона в линейной области 2-го участка"},
    {"ZI_Tt_2zone", "Тт2,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 3000, false,
     "", "", "Интенсивность торможения в линейной области 2-го участка"},
    {"ZI_Nr_2zone", "Nr 1/2", RowKind::NumberPerSet, Factor::Speed, "###0.##", 2, none, none, false,
     "", "", "Граница 1-го и 2-го участков задатчика интенсивности"},
    {"ZI_Trn", "T рн,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 3000, false, "",
     "", "Время разгона на начальном отрезке S-образной рампы"},
    {"ZI_Trk", "T рк,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 3000, false, "",
     "", "Время разгона на конечном отрезке S-образной рампы"},
    {"ZI_Ttn", "T тн,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 3000, false, "",
     "", "Время торможения на начальном отрезке S-образной рампы"},
    {"ZI_Ttk", "T тк,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, none, 3000, false, "",
     "", "Время торможения на конечном отрезке S-образной рампы"},
    {"ZI_ZM", "0-Рампа", RowKind::IndexListPerSet, Factor::None, "", 2, none, none, false,
     "|a|>0;|a|=0", "|a|>0", "Вид рампы при переходе через 0"},
};
const RowDef block9Rows[] = {
    {"I2T", "I2T", RowKind::NumberPerSet, Factor::None, "##0.##%", 2, none, none, false, "", "",
     "Порог активизации время-токовой защиты"},
    {"KI2T", "KI2T", RowKind::NumberPerSet, Factor::None, "###0.####", 4, none, none, false, "", "",
     "Нормированная кратность перегрузки двигателя"},
    {"TI2T", "TI2T, c", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, false, "",
     "", "Нормированное время действия перегрузки двигателя"},
    {"Nr_Nrmax", "Nr/Nrmax", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none,
     false, "", "", "Порог срабатывания защиты от превышения максимальной скорости двигателя"},
    {"TermProtect", "Термозащита", RowKind::IndexListPerSet, Factor::None, "", 2, none, none, false,
     "Выкл.;Вкл.", "", "Включение/выключение температурной защиты двигателя"},
    {"Ttp", "Т тз", RowKind::NumberPerSet, Factor::None, "#0", 0, 1, 60, false, "", "",
     "Время выдержки на срабатывание температурной защиты двигателя"},
};
const RowDef block10Rows[] = {
    {"RTr_Adaptation", "Адаптация", RowKind::IndexListPerSet, Factor::None, "", 2, none, none,
     false, "Выкл.;Вкл.", "",
     "Включение/выключение функции адаптации к изменению постоянной времени ротора"},
    {"RTr_TRtr", "Т ртр, с", RowKind::NumberPerSet, Factor::None, "#0", 0, 1, 30, false, "", "",
     "Постоянная времени регулятора Tr"},
    {"RTr_Trmax", "ТРmax", RowKind::NumberPerSet, Factor::None, "###0.##%", 2, none, none, false,
     "", "", "Максимальное значение постоянной времени ротора"},
    {"RTr_Trmin", "ТРmin", RowKind::NumberPerSet, Factor::None, "###0.##%", 2, none, none, false,
     "", "", "Минимальное значение постоянной времени ротора"},
    {"RTr_Rr", "Rr*", RowKind::NumberPerSet, Factor::None, "###0.#####", 5, none, none, true, "",
     "", "Скорректированное значение активного сопротивления ротора"},
};
const RowDef block11Rows[] = {
    {"FFS_Ena_PS", "Компенсация S", RowKind::IndexListPerSet, Factor::None, "", 2, none, none,
     false, "Выкл.;Вкл.", "", "Активизация/блокировка компенсации скольжения"},
    {"FFS_Level_PS", "Порог ЧТО, %", RowKind::NumberPerSet, Factor::None, "###0", 0, 1, 1000, false,
     "", "120", "Порог активизации частотного токоограничения"},
    {"FFS_K_PS", "K что", RowKind::NumberPerSet, Factor::None, "###0.#", 1, none, 10, false, "", "",
     "Коэффициент наклона электромеханической характеристики в области частотного токоограничения"},
    {"FFS_Tfilter_PS", "Тфильтра,с", RowKind::NumberPerSet, Factor::None, "###0.##", 2, 0.01, 2.5,
     false, "", "", "Постоянная времени выходного фильтра формирователя частоты"},
};
const RowDef block12Rows[] = {
    {"dxInspectorTextCurrencyRow1", "Uсети ном, В", RowKind::NumberPerSet, Factor::None, "###0.##",
     2, 0.01, 1000, false, "", "", ""},
    {"dxInspectorTextCurrencyRow2", "Fсети ном, Гц", RowKind::NumberPerSet, Factor::None, "###0.##",
     2, none, none, false, "", "", ""},
};
const RowDef block13Rows[] = {
    {"StaticRule_Ku5_PS", "Ku (5% Fs ном)", RowKind::NumberPerSet, Factor::None, "0.##", 2, 0.5, 2,
     false, "", "", "Коэффициент использования напряжения статора в точке 5 % номинальной частоты"},
    {"StaticRule_Ku10_PS", "Ku (10% Fs ном)", RowKind::NumberPerSet, Factor::None, "0.##", 2, 0.5,
     2, false, "", "",
     "Коэффициент использования напряжения статора в точке 10 % номинальной частоты"},
    {"StaticRule_Ku25_PS", "Ku (25% Fs ном)", RowKind::NumberPerSet, Factor::None, "0.##", 2, 0.5,
     2, false, "", "120",
     "Коэффициент использования напряжения статора в точке 25 % номинальной частоты"},
    {"StaticRule_Ku50_PS", "Ku (50% Fs ном)", RowKind::NumberPerSet, Factor::None, "0.##", 2, 0.5,
     2, false, "", "",
     "Коэффициент использования напряжения статора в точке 50 % номинальной частоты"},
    {"StaticRule_Ku100_PS", "Ku (100% Fs ном)", RowKind::NumberPerSet, Factor::None, "0.##", 2, 0.5,
     2, false, "", "",
     "Коэффициент использования напряжения статора в точке 100 % номинальной частоты"},
};
const RowDef block14Rows[] = {
    {"BR_R", "R бр, Ом", RowKind::NumberCommon, Factor::None, "###0.#", 1, none, none, false, "",
     "", ""},
    {"BR_P", "P бр, Вт", RowKind::NumberCommon, Factor::None, "###0", 0, none, none, false, "", "",
     ""},
    {"BR_K", "K бр", RowKind::NumberCommon, Factor::None, "###0.#", 1, none, none, false, "", "",
     ""},
    {"BR_T", "T бр, с", RowKind::NumberCommon, Factor::None, "#0", 1, 1, 60, false, "", "", ""},
};
const RowDef block15Rows[] = {
    {"RM_Ena_PS", "Регулятор намагничивания", RowKind::IndexListPerSet, Factor::None, "", 2, none,
     none, false, "Выкл.;Вкл.", "Вкл.", "Активизация/блокировка регулятора намагничивания"},
    {"RM_Trm_PS", "T рн,с", RowKind::NumberPerSet, Factor::None, "###0.###", 3, 0.001, 1, false, "",
     "0,25", "Постоянная времени регулятора намагничивания"},
    {"RM_Kp_PS", "Кп рн", RowKind::NumberPerSet, Factor::None, "###0.#", 1, none, 2, false, "",
     "0,3", "Коэффициент пропорциональной составляющей регулятора намагничивания"},
    {"RM_Ki_PS", "Кi (Fs min)", RowKind::NumberPerSet, Factor::None, "###0.#", 1, none, 2, false,
     "", "0,3", "Коэффициент задания по току статора для диапазона малых частот"},
};
const RowDef block16Rows[] = {
    {"СС_Level_PS", "Порог ТО,%", RowKind::NumberPerSet, Factor::None, "###0", 0, none, 250, false,
     "", "150", "Порог активизации токовой отсечки"},
    {"СС_Tcc_PS", "Т то,с", RowKind::NumberPerSet, Factor::None, "###0.###", 3, 0.001, 4, false, "",
     "", "Постоянная времени контура токовой отсечки"},
};
const RowDef block17Rows[] = {
    {"СС_Kst_PS", "К ст,Ом", RowKind::NumberPerSet, Factor::None, "###0.###", 3, 0.001, 32, false,
     "", "1", "Коэффициент стабилизации"},
    {"СС_Tst_PS", "Т ст,с", RowKind::NumberPerSet, Factor::None, "###0.###", 3, 0.001, 1, false, "",
     "0,03", "Постоянная времени контура стабилизации"},
};
const RowDef block18Rows[] = {
    {"Obs_Tst", "Т стаб,с", RowKind::NumberPerSet, Factor::None, "#0.####", 4, 0.0001, 10, false,
     "", "", "Постоянная времени блока стабилизации наблюдателя"},
    {"Obs_MaxOut", "БС max,об/мин", RowKind::NumberPerSet, Factor::Speed, "####0", 0, 0.1, 10000,
     false, "", "", "Ограничение выходного сигнала блока стабилизации наблюдателя"},
    {"Obs_Out", "Выход БС,об/мин", RowKind::NumberPerSet, Factor::Speed, "###0.#####;-###0.###", 3,
     none, none, true, "", "", ""},
};

#define ROWS(a) (a), int(sizeof(a) / sizeof((a)[0]))

const BlockDef blocks[Count] = {
    {1, "Panel1", "Параметры", StoreRule::PerSetDerived, ROWS(block1Rows)},
    {2, "Panel2", "Модулятор", StoreRule::CommonNumbers, ROWS(block2Rows)},
    {3, "Panel3", "Параметры", StoreRule::PerSetDerived, ROWS(block3Rows)},
    {4, "Panel4", "Параметры", StoreRule::PerSetDerived, ROWS(block4Rows)},
    {5, "Panel5", "Параметры", StoreRule::PerSetDerived, ROWS(block5Rows)},
    {6, "Panel6", "Параметры", StoreRule::PerSetDerived, ROWS(block6Rows)},
    {7, "Panel7", "Параметры", StoreRule::PerSet, ROWS(block7Rows)},
    {8, "Panel8", "Параметры", StoreRule::PerSetDerived, ROWS(block8Rows)},
    {9, "Panel9", "Параметры", StoreRule::PerSetDerived, ROWS(block9Rows)},
    {10, "Panel10", "Параметры", StoreRule::PerSetDerived, ROWS(block10Rows)},
    {11, "Panel15", "Параметры", StoreRule::PerSetDerived, ROWS(block11Rows)},
    {12, "Panel12", "Сеть", StoreRule::Nothing, ROWS(block12Rows)},
    {13, "Panel16", "Параметры", StoreRule::PerSetDerived, ROWS(block13Rows)},
    {14, "Panel14", "Параметры", StoreRule::CommonTexts, ROWS(block14Rows)},
    {15, "Panel17", "Параметры", StoreRule::PerSetDerived, ROWS(block15Rows)},
    {16, "Panel18", "Параметры", StoreRule::PerSetDerived, ROWS(block16Rows)},
    {17, "Panel19", "Параметры", StoreRule::PerSetDerived, ROWS(block17Rows)},
    {18, "Panel20", "Параметры", StoreRule::PerSetDerived, ROWS(block18Rows)},
};

#undef ROWS

struct RemovedRows {
    SchemaType type;
    const char* rows[8]; // nullptr ends the list
};

const RemovedRows removedRowLists[] = {
    {SchemaType::Sio, {"Enom", "PsiF", "Ls", "J", "Nrmax", "TR_In"}},
    {SchemaType::Vic, {"Enc_Acorr", "Enom", "PsiF", "Fsmax"}},
    {SchemaType::Vsc, {"Lm", "Rr", "Fsmax"}},
    {SchemaType::Vio, {"Enc_Acorr", "Enom", "PsiF", "Fsmax", "RS_Tcount", "TR_In"}},
};

struct RefreshList {
    SchemaType type;
    int blocks[Count + 1]; // 0 ends the list
};

const RefreshList refreshLists[] = {
    {SchemaType::Sio, {2, 4, 7, 8, 9, 11, 13, 14, 15, 16, 17}},
    {SchemaType::Vic, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14}},
    {SchemaType::Vsc, {1, 2, 3, 4, 5, 7, 8, 9, 14}},
    {SchemaType::Vio, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 18}},
    {SchemaType::Vso, {1, 2, 3, 4, 5, 7, 8, 9, 14}},
    {SchemaType::Vr, {2, 3, 9, 12}},
};

struct HintChange {
    SchemaType type;
    const char* row;
    const char* hint;
};

const HintChange hintChanges[] = {
    {SchemaType::Vsc, "Ls", "Индуктивность статора"},
};

} // namespace

const BlockDef* block(int number) {
    return number >= 1 && number <= Count ? &blocks[number - 1] : nullptr;
}

int blockOfRow(const QString& rowName) {
    for (const BlockDef& b : blocks) {
        for (int i = 0; i < b.rowCount; ++i) {
            if (rowName == QString::fromUtf8(b.rows[i].name))
                return b.number;
        }
    }
    return 0;
}

QStringList removedRows(SchemaType type) {
    QStringList list;
    for (const RemovedRows& r : removedRowLists) {
        if (r.type != type)
            continue;
        for (int i = 0; r.rows[i]; ++i)
            list << QString::fromUtf8(r.rows[i]);
    }
    return list;
}

QList<int> refreshedBlocks(SchemaType type) {
    QList<int> list;
    for (const RefreshList& r : refreshLists) {
        if (r.type != type)
            continue;
        for (int i = 0; r.blocks[i] != 0; ++i)
            list << r.blocks[i];
    }
    return list;
}

QString hint(SchemaType type, const RowDef& row) {
    for (const HintChange& h : hintChanges) {
        if (h.type == type && qstrcmp(h.row, row.name) == 0)
            return QString::fromUtf8(h.hint);
    }
    return QString::fromUtf8(row.hint);
}

} // namespace DiagramBlocks
