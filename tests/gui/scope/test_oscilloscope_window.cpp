// The oscilloscope window without a drive: its layout, Start and Stop with their refusals, the
// sweep and scales under the knobs, the timer's samples from the monitor tree, the scale
// field and the inspector edited through their widgets, the settings store, and the export.
#include "core/message_sink.h"
#include "core/number_text.h"
#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "core/settings_store.h"
#include "gui/scope/osc_knob.h"
#include "gui/scope/osc_settings_table.h"
#include "gui/scope/oscilloscope_panel.h"
#include "gui/scope/oscilloscope_window.h"
#include "link/drive_link.h"
#include "link/request_engine.h"
#include "link/request_numbers.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "params/parameter_tree_model.h"
#include "params/schema_editor.h"
#include "params/tree_columns.h"
#include "scope/osc_csv.h"

#include "params/parameter_row.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDomElement>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr SchemaType VIC = SchemaType::Vic;

// Knob positions used below.
constexpr int knob1ms = 0;
constexpr int knobHalfSecond = 8;
constexpr int knobTenSeconds = 12;
constexpr int knob0mV = 0;
constexpr int knob1V = 6;

// One schema window's worth of document, trees and (offline) link, and a settings file.
class OscilloscopeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SettingsStore::setFile(dir.filePath(QStringLiteral("settings.ini")));
        QString error;
        ASSERT_TRUE(doc.load(ProgramFolder::sysFile(SchemaTypes::templateFile(VIC)), &error))
            << error.toStdString();
        ASSERT_TRUE(map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")), &error))
            << error.toStdString();
        editor = std::make_unique<SchemaEditor>(&doc, VIC);
        ASSERT_TRUE(editor->build(&error)) << error.toStdString();
        link = std::make_unique<DriveLink>(&map, &doc, VIC);
        link->setParameters(editor.get());
    }
    void TearDown() override {
        form.reset();
        SettingsStore::setFile(QString());
    }

    RequestEngine& engine() { return *link->engine(); }

    OscilloscopeLinks links() {
        OscilloscopeLinks l;
        l.engine = link->engine();
        l.map = &map;
        l.document = &doc;
        l.editor = editor.get();
        l.stopMonitoring = [this] {
            ++monitoringStops;
            engine().busy().clear(BusyMark::Monitoring);
        };
        l.closed = [this] { ++closedCalls; };
        l.chooseSaveFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            return saveAnswer;
        };
        return l;
    }

    OscilloscopeWindow& open() {
        form = std::make_unique<OscilloscopeWindow>(nullptr, links());
        form->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
        form->show();
        return *form;
    }

    template <class T> T* child(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void choose(const char* combo, const char* text) {
        QComboBox* box = child<QComboBox>(combo);
        box->setCurrentIndex(box->findText(QString::fromUtf8(text)));
    }

    // The variable arrived with this value (in display units): the document holds it in
    // stored units, the monitor row shows it.
    void showInMonitor(const QString& name, double value) {
        ASSERT_NE(editor->findRow(TreeKind::Monitor, name), nullptr);
        doc.setNumber(name, 1.0);
        double factor = 0.0;
        ASSERT_TRUE(editor->displayNumber(TreeKind::Monitor, name, &factor));
        doc.setNumber(name, value / factor);
        editor->syncRowFromXml(TreeKind::Monitor, name);
    }

    // Samples are display values computed from stored ones: equal to what was shown up to the
    // last bits of a double.
    static void expectSamples(const std::vector<double>& actual,
                              const std::vector<double>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-9 * std::max(1.0, std::abs(expected[i]))) << i;
    }

    void writeSettings(const QList<std::pair<const char*, QVariant>>& values) {
        QSettings s(SettingsStore::file(), QSettings::IniFormat);
        s.beginGroup(OscilloscopeWindow::settingsGroup());
        for (const auto& v : values)
            s.setValue(QString::fromLatin1(v.first), v.second);
    }

    QTemporaryDir dir;
    MessageRecorder recorder;
    SchemaDocument doc;
    RegisterMap map;
    std::unique_ptr<SchemaEditor> editor;
    std::unique_ptr<DriveLink> link;
    std::unique_ptr<OscilloscopeWindow> form;
    int monitoringStops = 0;
    int closedCalls = 0;
    QString saveAnswer;
};

TEST_F(OscilloscopeWindowTest, WindowShowsTheControlsOfChannelAAndHidesChannelB) {
    OscilloscopeWindow& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Осциллограф"));
    EXPECT_TRUE(f.isWindow());

    QComboBox* a = child<QComboBox>("cxComboBox1");
    ASSERT_EQ(a->count(), 20);
    EXPECT_EQ(a->itemText(0), QStringLiteral("нет"));
    EXPECT_EQ(a->itemText(3), QStringLiteral("Скорость Nr"));
    EXPECT_EQ(a->itemText(19), QStringLiteral("АЦП CN2"));
    EXPECT_EQ(child<QLineEdit>("cxMaskEdit1")->text(), QStringLiteral("1000"));
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("[] в 1 В"));
    EXPECT_EQ(f.startStopButton()->text(), QStringLiteral("Старт"));
    EXPECT_EQ(f.timeKnob()->positions().size(), 13);
    EXPECT_EQ(f.scaleKnob()->positions().size(), 9);
    EXPECT_EQ(f.timeKnob()->height(), 80);
    EXPECT_GE(f.timeKnob()->width(), 100);
    EXPECT_EQ(child<QSlider>("cxTrackBar1")->maximum(), 3);

    // Channel B exists, with its own defaults, but is never shown.
    for (const char* name : {"cxComboBox2", "cxMaskEdit2", "ColorChB", "Label8"})
        EXPECT_FALSE(child<QWidget>(name)->isVisible()) << name;
    EXPECT_EQ(child<QLineEdit>("cxMaskEdit2")->text(), QStringLiteral("20"));
    EXPECT_EQ(child<QComboBox>("ColorChB")->currentData().value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(child<QComboBox>("ColorChA")->currentData().value<QColor>(), QColor(Qt::white));

    // "Настройка" opens the inspector wide enough for its captions and closes it again.
    EXPECT_EQ(f.inspector()->width(), 0);
    QPushButton* settings = nullptr;
    for (QPushButton* b : f.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Настройка"))
            settings = b;
    }
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(f.inspector()->width(), f.inspector()->preferredWidth());
    const QFontMetrics metrics(f.inspector()->font());
    for (int row = 0; row < f.inspector()->rowCount(); ++row) {
        const QString caption = f.inspector()->item(row, 0)->text();
        EXPECT_LE(metrics.horizontalAdvance(caption), f.inspector()->columnWidth(0))
            << caption.toStdString();
    }
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(f.inspector()->width(), 0);
}

TEST_F(OscilloscopeWindowTest, ChoosingAVariableShowsItsUnitBesideTheScale) {
    open();
    choose("cxComboBox1", "Скорость Nr");
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("[об/мин] в 1 В"));
    choose("cxComboBox1", "АЦП CN2");
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("[мА] в 1 В"));
}

TEST_F(OscilloscopeWindowTest, StartRefusesWhatCannotBeRecordedAndStaysStopped) {
    struct Case {
        const char* label;
        const char* variable;
        std::function<void()> breakIt;
        const char* message; // the start of it
    };
    const Case cases[] = {
        {"nothing chosen", "нет", [] {}, "Не выбраны переменные!"},
        {"no monitor row", "Ток Is",
         [this] {
             // An element without a type gets no row.
             doc.element(QStringLiteral("Iss")).removeAttribute(QStringLiteral("Type"));
             ASSERT_TRUE(editor->build());
         },
         "Переменной \"Iss\" нет в дереве мониторинга"},
        {"no register", "Скорость Nr",
         [this] {
             QFile file(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             QByteArray data;
             while (!file.atEnd()) {
                 const QByteArray line = file.readLine();
                 if (!line.contains("Name2=\"Nr\""))
                     data += line;
             }
             ASSERT_TRUE(map.loadFromData(data));
         },
         "Переменной \"Nr\" нет в таблице регистров"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        OscilloscopeWindow& f = open();
        c.breakIt();
        choose("cxComboBox1", c.variable);
        engine().busy().set(BusyMark::Monitoring); // monitoring runs
        recorder.clear();
        f.startStopButton()->click();
        ASSERT_EQ(recorder.entries.size(), 1);
        EXPECT_TRUE(recorder.entries[0].text.startsWith(QString::fromUtf8(c.message)))
            << recorder.entries[0].text.toStdString();
        EXPECT_FALSE(f.isRunning());
        EXPECT_EQ(f.startStopButton()->text(), QStringLiteral("Старт"));
        EXPECT_TRUE(child<QComboBox>("cxComboBox1")->isEnabled());
        EXPECT_FALSE(engine().busy().has(BusyMark::OscilloscopeActive));
        // Nothing was recorded, so monitoring runs on untouched.
        EXPECT_EQ(monitoringStops, 0);
        EXPECT_TRUE(engine().busy().has(BusyMark::Monitoring));
        EXPECT_FALSE(f.capture().length() > 0);
        monitoringStops = 0;
        form.reset();
    }
}

TEST_F(OscilloscopeWindowTest, StartAndStopSwapTheButtonAndTheBusyMark) {
    OscilloscopeWindow& f = open();
    choose("cxComboBox1", "Скорость Nr");
    f.startStopButton()->click();
    ASSERT_TRUE(f.isRunning());
    EXPECT_EQ(f.selectedNames(), QStringList{QStringLiteral("Nr")});
    EXPECT_EQ(f.startStopButton()->text(), QStringLiteral("Стоп"));
    EXPECT_FALSE(child<QComboBox>("cxComboBox1")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("cxComboBox2")->isEnabled());
    EXPECT_TRUE(engine().busy().has(BusyMark::OscilloscopeActive));
    EXPECT_TRUE(engine().master()->isDefined(Request::Oscilloscope));
    EXPECT_EQ(monitoringStops, 0) << "monitoring was not running";
    EXPECT_TRUE(f.panel()->channelVisible(0));
    EXPECT_DOUBLE_EQ(f.panel()->xDataDt(), 0.1);

    showInMonitor(QStringLiteral("Nr"), 250);
    f.takeSample();
    f.startStopButton()->click();
    EXPECT_FALSE(f.isRunning());
    EXPECT_EQ(f.startStopButton()->text(), QStringLiteral("Старт"));
    EXPECT_TRUE(child<QComboBox>("cxComboBox1")->isEnabled());
    EXPECT_FALSE(engine().busy().has(BusyMark::OscilloscopeActive));
    EXPECT_FALSE(engine().master()->isPolling(Request::Oscilloscope));
    EXPECT_EQ(f.capture().length(), 1) << "the capture stays after Stop";
}

TEST_F(OscilloscopeWindowTest, SweepLengthFollowsTheTimeBaseAndTheMultiplier) {
    struct Case {
        const char* label;
        int knob;
        int trackBar;
        int atStart;
        double xTimeScale;
    };
    const Case cases[] = {
        {"1 ms", knob1ms, 0, 0, 0.001},
        {"0.5 s", knobHalfSecond, 0, 5, 0.5},
        {"0.5 s x10", knobHalfSecond, 1, 50, 5},
        {"10 s x1000", knobTenSeconds, 3, 100000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OscilloscopeWindow& f = open();
        choose("cxComboBox1", "Скорость Nr");
        f.timeKnob()->setSelectedIndex(c.knob);
        child<QSlider>("cxTrackBar1")->setValue(c.trackBar);
        f.start();
        EXPECT_EQ(f.capture().sweepLength(), c.atStart);
        EXPECT_DOUBLE_EQ(f.panel()->xTimeScale(), c.xTimeScale);
        const int multipliers[] = {1, 10, 100, 1000};
        EXPECT_EQ(f.multiplier(), multipliers[c.trackBar]);
        f.stop();
        form.reset();
    }
}

TEST_F(OscilloscopeWindowTest, TurningTheKnobAwayAndBackTruncatesTheSweep) {
    OscilloscopeWindow& f = open();
    choose("cxComboBox1", "Скорость Nr");
    f.timeKnob()->setSelectedIndex(knobHalfSecond);
    f.start();
    EXPECT_EQ(f.capture().sweepLength(), 5);
    f.timeKnob()->setSelectedIndex(knobHalfSecond + 1);
    EXPECT_EQ(f.capture().sweepLength(), 10 - 1) << "1 s over 0.1 s, truncated";
    f.timeKnob()->setSelectedIndex(knobHalfSecond);
    EXPECT_EQ(f.capture().sweepLength(), 4);
}

TEST_F(OscilloscopeWindowTest, SamplesFillASweepThenTheNextIsWrittenOverIt) {
    OscilloscopeWindow& f = open();
    choose("cxComboBox1", "Скорость Nr");
    QLineEdit* scale = child<QLineEdit>("cxMaskEdit1");
    scale->selectAll();
    QTest::keyClicks(scale, QStringLiteral("100"));
    f.timeKnob()->setSelectedIndex(knobHalfSecond);
    f.start(); // N = 5: six samples a sweep
    std::vector<int> lengths;
    for (int i = 0; i < 7; ++i) {
        showInMonitor(QStringLiteral("Nr"), 100.0 * i);
        f.takeSample();
        lengths.push_back(f.capture().length());
    }
    EXPECT_EQ(lengths, (std::vector<int>{1, 2, 3, 4, 5, 6, 6})) << "the screen stays full";
    expectSamples(f.capture().data()[0], {6.0, 1.0, 2.0, 3.0, 4.0, 5.0});
    expectSamples(f.capture().sweepValues(), {0, 100, 200, 300, 400, 500});

    // A value that does not read repeats the last one.
    f.stop();
    f.start();
    showInMonitor(QStringLiteral("Nr"), 42);
    f.takeSample();
    doc.setValue(QStringLiteral("Nr"), QStringLiteral("?"));
    f.takeSample();
    EXPECT_NEAR(f.capture().values()[1], 42.0, 1e-9);
}

TEST_F(OscilloscopeWindowTest, EachValueThatArrivesIsOneSampleWithEveryDigit) {
    OscilloscopeWindow& f = open();
    choose("cxComboBox1", "Скорость Nr");
    f.timeKnob()->setSelectedIndex(knobTenSeconds);
    f.start();
    // Far below what the tree shows (it rounds to its decimals); an unchanged value that
    // arrives again is a sample too, another variable is none.
    const double exact = 1234.56789012;
    showInMonitor(QStringLiteral("Nr"), exact);
    editor->takeMonitorValue(QStringLiteral("Nr"));
    editor->takeMonitorValue(QStringLiteral("Nr"));
    editor->takeMonitorValue(QStringLiteral("Iss"));
    ASSERT_EQ(f.capture().length(), 2);
    expectSamples(f.capture().values(), {exact, exact});
    EXPECT_NE(editor->findRow(TreeKind::Monitor, QStringLiteral("Nr"))->text(clnValue),
              NumberText::fromNumber(exact));
    // No timer samples on its own, and nothing is taken once stopped.
    QTest::qWait(250);
    EXPECT_EQ(f.capture().length(), 2);
    f.stop();
    editor->takeMonitorValue(QStringLiteral("Nr"));
    EXPECT_EQ(f.capture().length(), 2);
}

TEST_F(OscilloscopeWindowTest, TheVerticalKnobSetsTheScaleExceptAtZero) {
    OscilloscopeWindow& f = open();
    f.scaleKnob()->setSelectedIndex(knob1V);
    EXPECT_DOUBLE_EQ(f.panel()->yScale(), 1.0);
    f.scaleKnob()->setSelectedIndex(knob1V + 1);
    EXPECT_DOUBLE_EQ(f.panel()->yScale(), 5.0);
    f.scaleKnob()->setSelectedIndex(knob0mV);
    EXPECT_DOUBLE_EQ(f.panel()->yScale(), 5.0);
}

TEST_F(OscilloscopeWindowTest, TheScaleFieldRefusesEmptyAndZero) {
    OscilloscopeWindow& f = open();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QLineEdit* scale = child<QLineEdit>("cxMaskEdit1");
    QWidget* elsewhere = child<QComboBox>("cxComboBox1");
    struct Case {
        const char* typed;
        int key; // how the field is left: Return, or the focus going elsewhere
        const char* shown;
        double scale;
    };
    const Case cases[] = {
        {"0", Qt::Key_Return, "1000", 1000},
        {"0,5", Qt::Key_Return, "0,5", 0.5},
        {"", 0, "0,5", 0.5},
        {"0,0", Qt::Key_Return, "0,5", 0.5},
        {"2a5", Qt::Key_Return, "25", 25}, // the letter is refused as it is typed
    };
    for (const Case& c : cases) {
        scale->setFocus();
        scale->selectAll();
        QTest::keyClick(scale, Qt::Key_Delete);
        QTest::keyClicks(scale, QString::fromUtf8(c.typed));
        if (c.key)
            QTest::keyClick(scale, Qt::Key(c.key));
        else
            elsewhere->setFocus();
        EXPECT_EQ(scale->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(f.channelScale(), c.scale) << c.typed;
    }
}

TEST_F(OscilloscopeWindowTest, InspectorEditsTakeEffectAtOnceAndDeltaTAtTheNextStart) {
    OscilloscopeWindow& f = open();
    OscSettingsTable* in = f.inspector();
    QStringList order;
    for (const OscSettingsTable::Row& r : OscSettingsTable::rows())
        order << QString::fromLatin1(r.name);
    EXPECT_EQ(order.join(' '),
              QStringLiteral("ColorOfGrid BevelColor BorderDepth ShowGrid ShowFocusRect "
                             "ShowMainTicks GridHParts GridVParts FocusRectPercent "
                             "SyncronizingChannel Sensitivity LightCoeff AutoReducing Color "
                             "SyncronizingMode DeltaT SweepMode"));
    // Shown as the panel has them; the interval in milliseconds.
    EXPECT_EQ(in->text(QStringLiteral("DeltaT")), QStringLiteral("100"));
    EXPECT_EQ(in->text(QStringLiteral("LightCoeff")), QStringLiteral("2"));
    EXPECT_EQ(in->text(QStringLiteral("AutoReducing")), QStringLiteral("Нет"));
    EXPECT_EQ(in->text(QStringLiteral("SweepMode")), QStringLiteral("Автоматический"));
    EXPECT_EQ(in->text(QStringLiteral("SyncronizingChannel")), QStringLiteral("1"));

    auto type = [in](const char* row, const QString& text) {
        auto* field = qobject_cast<QLineEdit*>(in->editor(QString::fromLatin1(row)));
        ASSERT_NE(field, nullptr) << row;
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    auto pick = [in](const char* row, const QString& text) {
        auto* box = qobject_cast<QComboBox*>(in->editor(QString::fromLatin1(row)));
        ASSERT_NE(box, nullptr) << row;
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << row;
        box->setCurrentIndex(index);
        emit box->activated(index);
    };

    type("GridHParts", QStringLiteral("4"));
    EXPECT_EQ(f.panel()->gridHParts(), 4);
    type("SyncronizingChannel", QStringLiteral("0"));
    EXPECT_EQ(f.panel()->syncChannel(), 0);
    type("Sensitivity", QStringLiteral("0,25"));
    EXPECT_DOUBLE_EQ(f.panel()->sensitivity(), 0.25);
    pick("ShowGrid", QStringLiteral("Нет"));
    EXPECT_FALSE(f.panel()->showGrid());
    pick("SyncronizingMode", QStringLiteral("По заднему фронту"));
    EXPECT_EQ(f.panel()->syncMode(), OscilloscopePanelSyncMode::Falling);
    pick("ColorOfGrid", QStringLiteral("Красный"));
    EXPECT_EQ(f.panel()->colorOfGrid(), QColor(Qt::red));
    type("LightCoeff", QStringLiteral("5")); // above its maximum of 3: refused in the row
    EXPECT_EQ(in->text(QStringLiteral("LightCoeff")), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(f.panel()->lightCoeff(), 2.0);

    recorder.clear();
    type("DeltaT", QStringLiteral("20")); // below 50 ms: refused, with the limits
    EXPECT_EQ(in->text(QStringLiteral("DeltaT")), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(f.deltaT(), 0.1);
    EXPECT_EQ(recorder.texts(),
              QStringList{QStringLiteral(
                  "«Время между отсчетами, мс»: допустимы значения от 50 до 60000.")});
    choose("cxComboBox1", "Скорость Nr");
    f.start();
    type("DeltaT", QStringLiteral("200"));
    EXPECT_DOUBLE_EQ(f.deltaT(), 0.2);
    EXPECT_DOUBLE_EQ(f.panel()->xDataDt(), 0.1) << "the running capture keeps its interval";
    f.stop();
    f.start();
    EXPECT_DOUBLE_EQ(f.panel()->xDataDt(), 0.2);
}

// Every item of every pick list, picked after its other item, reaches the panel: the second
// pick is the one a stale first pick or an item never matched would hide.
TEST_F(OscilloscopeWindowTest, EveryPickOfTheInspectorsListsTakesEffect) {
    OscilloscopeWindow& f = open();
    OscilloscopePanel* p = f.panel();
    using Mode = OscilloscopePanelSyncMode;
    struct Case {
        const char* row;
        const char* text;
        std::function<bool()> taken;
    };
    const Case cases[] = {
        {"SyncronizingMode", "По заднему фронту", [p] { return p->syncMode() == Mode::Falling; }},
        {"SyncronizingMode", "По переднему фронту", [p] { return p->syncMode() == Mode::Rising; }},
        {"SyncronizingMode", "По заднему фронту", [p] { return p->syncMode() == Mode::Falling; }},
        {"SweepMode", "Ждущий", [&f] { return !f.automaticSweep(); }},
        {"SweepMode", "Автоматический", [&f] { return f.automaticSweep(); }},
        {"ShowGrid", "Нет", [p] { return !p->showGrid(); }},
        {"ShowGrid", "Да", [p] { return p->showGrid(); }},
        {"ShowFocusRect", "Да", [p] { return p->showFocusRect(); }},
        {"ShowFocusRect", "Нет", [p] { return !p->showFocusRect(); }},
        {"ShowMainTicks", "Нет", [p] { return !p->showMainTicks(); }},
        {"ShowMainTicks", "Да", [p] { return p->showMainTicks(); }},
        {"AutoReducing", "Да", [p] { return p->autoReducing(); }},
        {"AutoReducing", "Нет", [p] { return !p->autoReducing(); }},
        {"Color", "Синий", [p] { return p->color() == QColor(Qt::blue); }},
        {"BevelColor", "Желтый", [p] { return p->bevelColor() == QColor(Qt::yellow); }},
    };
    for (const Case& c : cases) {
        auto* box = qobject_cast<QComboBox*>(f.inspector()->editor(QString::fromLatin1(c.row)));
        ASSERT_NE(box, nullptr) << c.row;
        const int index = box->findText(QString::fromUtf8(c.text));
        ASSERT_GE(index, 0) << c.row << " " << c.text;
        box->setCurrentIndex(index);
        emit box->activated(index);
        EXPECT_TRUE(c.taken()) << c.row << " " << c.text;
    }
    // The rising edge is what the trigger then looks for.
    auto* mode =
        qobject_cast<QComboBox*>(f.inspector()->editor(QStringLiteral("SyncronizingMode")));
    mode->setCurrentIndex(mode->findText(QStringLiteral("По переднему фронту")));
    emit mode->activated(mode->currentIndex());
    f.close();
    QSettings s(SettingsStore::file(), QSettings::IniFormat);
    s.beginGroup(OscilloscopeWindow::settingsGroup());
    EXPECT_EQ(s.value(QStringLiteral("Oscilloscope.SyncronizingMode")).toInt(), 0);
}

// The colour boxes offer a short list of colours named in Russian, each with its swatch; the
// inspector names the panel's colours from it. Colours of older settings, stored as
// "#rrggbb" or as a toolkit name, still load; one outside the list is shown by its value.
TEST_F(OscilloscopeWindowTest, ColoursAreAShortRussianListAndOldSettingsStillLoad) {
    writeSettings({{"Oscilloscope.ColorOfGrid", QStringLiteral("#606060")},
                   {"Oscilloscope.BevelColor", QStringLiteral("gray")},
                   {"Oscilloscope.Color", QStringLiteral("#123456")},
                   {"ColorChA.ColorValue", QStringLiteral("#ff0000")},
                   {"ColorChB.ColorValue", QStringLiteral("#abcdef")}});
    OscilloscopeWindow& f = open();
    OscSettingsTable* in = f.inspector();
    static const QRegularExpression cyrillic(QStringLiteral("^[А-Яа-яЁё-]+$"));
    auto* gridBox = qobject_cast<QComboBox*>(in->editor(QStringLiteral("ColorOfGrid")));
    ASSERT_NE(gridBox, nullptr);
    for (QComboBox* box : {child<QComboBox>("ColorChA"), child<QComboBox>("ColorChB"), gridBox}) {
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->count(), 10);
        EXPECT_LE(box->count(), 20) << box->objectName().toStdString();
        // Every item of the list: a Russian name and a swatch; a restored colour outside it
        // is the one item named by its value.
        int byValue = 0;
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            EXPECT_FALSE(box->itemIcon(i).isNull()) << text.toStdString();
            if (text.startsWith(QLatin1Char('#')))
                ++byValue;
            else
                EXPECT_TRUE(cyrillic.match(text).hasMatch()) << text.toStdString();
        }
        EXPECT_LE(byValue, 1) << box->objectName().toStdString();
    }
    EXPECT_EQ(f.panel()->colorOfGrid(), QColor(0x60, 0x60, 0x60));
    EXPECT_EQ(f.panel()->bevelColor(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(f.panel()->color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(in->text(QStringLiteral("ColorOfGrid")), QStringLiteral("Темно-серый"));
    EXPECT_EQ(in->text(QStringLiteral("BevelColor")), QStringLiteral("Серый"));
    EXPECT_EQ(in->text(QStringLiteral("Color")), QStringLiteral("#123456"));
    EXPECT_EQ(child<QComboBox>("ColorChA")->currentText(), QStringLiteral("Красный"));
    EXPECT_EQ(f.panel()->channelColor(0), QColor(Qt::red));
    EXPECT_EQ(child<QComboBox>("ColorChB")->currentText(), QStringLiteral("#abcdef"));
    EXPECT_EQ(f.panel()->channelColor(1), QColor(0xab, 0xcd, 0xef));
    // A name typed into the inspector's box is taken as a choice from the list.
    gridBox->setEditText(QStringLiteral("Синий"));
    emit gridBox->lineEdit()->editingFinished();
    EXPECT_EQ(f.panel()->colorOfGrid(), QColor(Qt::blue));
}

TEST_F(OscilloscopeWindowTest, StartWithOnlyTheHiddenChannelRestoredRecordsThatVariable) {
    writeSettings({{"cxComboBox1.Text", QStringLiteral("нет")},
                   {"cxComboBox2.Text", QStringLiteral("Ток Is")}});
    OscilloscopeWindow& f = open();
    f.startStopButton()->click();
    EXPECT_TRUE(f.isRunning());
    EXPECT_EQ(f.selectedNames(), QStringList{QStringLiteral("Iss")});
    EXPECT_TRUE(recorder.entries.isEmpty());
}

// The stored variable text selects its variable; the stored unit captions are written for
// older versions but the caption shown is the one of the variable, whatever the file says.
TEST_F(OscilloscopeWindowTest, StoredUnitCaptionsFollowTheRestoredVariable) {
    writeSettings({{"cxComboBox1.Text", QStringLiteral("Ток Is")},
                   {"Label6.Caption", QStringLiteral("[об/мин] в 1 В")},
                   {"cxComboBox2.Text", QStringLiteral("no such variable")},
                   {"Label8.Caption", QStringLiteral("[Нм] в 1 В")}});
    open();
    EXPECT_EQ(child<QComboBox>("cxComboBox1")->currentIndex(), 4);
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("[А] в 1 В"));
    EXPECT_EQ(child<QComboBox>("cxComboBox2")->currentIndex(), 0);
    EXPECT_EQ(child<QLabel>("Label8")->text(), QStringLiteral("[] в 1 В"));
}

TEST_F(OscilloscopeWindowTest, TheSynchronisingChannelDefaultsToOneAndIsRestored) {
    struct Case {
        QVariant stored;
        int channel;
    };
    const Case cases[] = {{QVariant(), 1}, {QVariant(0), 0}, {QVariant(2), 2}};
    for (const Case& c : cases) {
        QFile::remove(SettingsStore::file());
        if (c.stored.isValid())
            writeSettings({{"SyncChanel", c.stored}});
        OscilloscopeWindow& f = open();
        EXPECT_EQ(f.panel()->syncChannel(), c.channel);
        EXPECT_EQ(f.inspector()->text(QStringLiteral("SyncronizingChannel")),
                  QString::number(c.channel));
        form.reset();
    }
}

TEST_F(OscilloscopeWindowTest, SettingsAreSavedOnCloseAndRestoredBeforeShow) {
    OscilloscopeWindow& f = open();
    choose("cxComboBox1", "Момент");
    child<QLineEdit>("cxMaskEdit1")->setText(QStringLiteral("250"));
    emit child<QLineEdit>("cxMaskEdit1")->textEdited(QStringLiteral("250"));
    child<QSlider>("cxTrackBar1")->setValue(2);
    f.timeKnob()->setSelectedIndex(knobHalfSecond);
    f.scaleKnob()->setSelectedIndex(knob1V);
    choose("ColorChA", "Красный");
    f.panel()->setGridVParts(6);
    f.panel()->setAutoReducing(true);
    auto* deltaT = qobject_cast<QLineEdit*>(f.inspector()->editor(QStringLiteral("DeltaT")));
    deltaT->setText(QStringLiteral("250"));
    emit deltaT->editingFinished();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(closedCalls, 1);

    QSettings s(SettingsStore::file(), QSettings::IniFormat);
    s.beginGroup(OscilloscopeWindow::settingsGroup());
    for (const char* key : {"cxComboBox1.Text",
                            "cxComboBox2.Text",
                            "cxMaskEdit1.Text",
                            "cxMaskEdit2.Text",
                            "cxTrackBar1.Position",
                            "Label6.Caption",
                            "Label8.Caption",
                            "OscKnob1.IndexSelectData",
                            "OscKnob2.IndexSelectData",
                            "Oscilloscope.AutoReducing",
                            "Oscilloscope.BevelColor",
                            "Oscilloscope.Color",
                            "Oscilloscope.ColorOfGrid",
                            "Oscilloscope.FocusRectPercent",
                            "Oscilloscope.GridHParts",
                            "Oscilloscope.GridVParts",
                            "Oscilloscope.LightCoeff",
                            "Oscilloscope.Sensitivity",
                            "Oscilloscope.ShowFocusRect",
                            "Oscilloscope.ShowGrid",
                            "Oscilloscope.ShowMainTicks",
                            "Oscilloscope.SyncronizingMode",
                            "ColorChA.ColorValue",
                            "ColorChB.ColorValue",
                            "DeltaT",
                            "SyncChanel"})
        EXPECT_TRUE(s.contains(QString::fromLatin1(key))) << key;
    form.reset();

    OscilloscopeWindow& g = open();
    EXPECT_EQ(child<QComboBox>("cxComboBox1")->currentText(), QStringLiteral("Момент"));
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("[Нм] в 1 В"));
    EXPECT_EQ(g.channelScale(), 250.0);
    EXPECT_EQ(g.multiplier(), 100);
    EXPECT_EQ(g.timeKnob()->selectedIndex(), knobHalfSecond);
    EXPECT_EQ(g.scaleKnob()->selectedIndex(), knob1V);
    EXPECT_EQ(child<QComboBox>("ColorChA")->currentData().value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(g.panel()->channelColor(0), QColor(Qt::red));
    EXPECT_EQ(g.panel()->gridVParts(), 6);
    EXPECT_TRUE(g.panel()->autoReducing());
    EXPECT_DOUBLE_EQ(g.deltaT(), 0.25);
    EXPECT_EQ(g.inspector()->text(QStringLiteral("DeltaT")), QStringLiteral("250"));
}

TEST_F(OscilloscopeWindowTest, ClosingStopsTheCapture) {
    OscilloscopeWindow& f = open();
    choose("cxComboBox1", "Скорость Nr");
    f.start();
    QPushButton* close = nullptr;
    for (QPushButton* b : f.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Закрыть"))
            close = b;
    }
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.isRunning());
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(engine().busy().has(BusyMark::OscilloscopeActive));
}

TEST_F(OscilloscopeWindowTest, TheCaptureIsSavedAsCsvAndAsPicture) {
    OscilloscopeWindow& f = open();
    EXPECT_FALSE(f.saveDataAction->isEnabled()) << "nothing captured yet";
    choose("cxComboBox1", "Скорость Nr");
    f.timeKnob()->setSelectedIndex(knobTenSeconds);
    f.start();
    const double shown[] = {0, 150.5, 301, 451.5};
    for (double v : shown) {
        showInMonitor(QStringLiteral("Nr"), v);
        f.takeSample();
    }
    ASSERT_TRUE(f.saveDataAction->isEnabled());

    // While running, before a sweep has ended: what the screen shows.
    saveAnswer = dir.filePath(QStringLiteral("capture")); // the suffix is added
    f.saveDataAction->trigger();
    OscCsvCapture read;
    QString error;
    ASSERT_TRUE(OscCsv::read(saveAnswer + QStringLiteral(".csv"), &read, &error))
        << error.toStdString();
    EXPECT_EQ(read.variable, QStringLiteral("Скорость Nr"));
    EXPECT_EQ(read.unit, QStringLiteral("об/мин"));
    EXPECT_EQ(read.scale, 1000.0);
    EXPECT_EQ(read.deltaT, 0.1);
    expectSamples(read.values, std::vector<double>(std::begin(shown), std::end(shown)));
    expectSamples(read.volts, f.capture().data()[0]);
    EXPECT_DOUBLE_EQ(read.times.back(), 0.3);

    f.stop();
    saveAnswer = dir.filePath(QStringLiteral("screen.png"));
    f.saveImageAction->trigger();
    const QImage picture(saveAnswer);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), f.panel()->width());
    EXPECT_TRUE(recorder.entries.isEmpty());

    // Cancelled: nothing written, nothing said.
    saveAnswer.clear();
    f.saveDataAction->trigger();
    EXPECT_TRUE(recorder.entries.isEmpty());
}

// The file carries each value as the monitor tree shows it, at its row's decimals, never the
// read-back noise below them; the volts follow at the decimals the scale adds.
TEST_F(OscilloscopeWindowTest, SavedValuesAreAtTheirRowsDecimals) {
    struct Case {
        const char* variable;
        const char* name;
        double exact;
        const char* value; // as the value column of the file holds it
        const char* volts; // null: only that it carries no noise
    };
    const Case cases[] = {
        {"Скорость Nr", "Nr", 1500.00002808092, "1500", "1,5"}, // DecPl 1, 1000 a volt
        {"Скорость Nr", "Nr", -477.4499999, "-477,4", "-0,4774"},
        {"Ток Is", "Iss", 12.345678, "12,35", nullptr}, // DecPl 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OscilloscopeWindow& f = open();
        choose("cxComboBox1", c.variable);
        f.timeKnob()->setSelectedIndex(knobTenSeconds);
        f.start();
        showInMonitor(QString::fromLatin1(c.name), c.exact);
        editor->takeMonitorValue(QString::fromLatin1(c.name));
        ASSERT_EQ(f.capture().length(), 1);
        const QString shown =
            editor->findRow(TreeKind::Monitor, QString::fromLatin1(c.name))->text(clnValue);
        saveAnswer = dir.filePath(QStringLiteral("%1.csv").arg(QLatin1String(c.name)));
        f.saveDataAction->trigger();
        f.stop();
        QFile file(saveAnswer);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 8);
        const QStringList fields = lines.at(7).split(QLatin1Char(';'));
        ASSERT_EQ(fields.size(), 3) << lines.at(7).toStdString();
        const QString& value = fields.at(1);
        EXPECT_EQ(value,
                  NumberText::fromNumber(NumberText::toNumberOrZero(QString::fromUtf8(c.value))));
        EXPECT_EQ(NumberText::toNumberOrZero(value), NumberText::toNumberOrZero(shown))
            << "as the tree shows it: " << shown.toStdString();
        if (c.volts) {
            EXPECT_EQ(fields.at(2), NumberText::fromNumber(
                                        NumberText::toNumberOrZero(QString::fromUtf8(c.volts))));
        } else {
            EXPECT_LE(fields.at(2).size(), 10) << fields.at(2).toStdString();
        }
        form.reset();
    }
}

TEST_F(OscilloscopeWindowTest, EveryCaptionFitsAtTheOpeningSizeAndTheMinimum) {
    OscilloscopeWindow& f = open();
    EXPECT_EQ(f.size(), f.openingSize());
    auto expectWhole = [&f](const char* when) {
        for (QAbstractButton* b : f.findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            EXPECT_GE(b->width(), b->sizeHint().width()) << when << ": " << b->text().toStdString();
        }
        for (QLabel* l : f.findChildren<QLabel*>()) {
            if (l->isVisible() && !l->wordWrap()) {
                EXPECT_GE(l->width(), l->sizeHint().width())
                    << when << ": " << l->text().toStdString();
            }
        }
        for (QComboBox* box : f.findChildren<QComboBox*>()) {
            if (box->isVisible() && !f.inspector()->isAncestorOf(box)) {
                EXPECT_GE(box->width(), box->minimumSizeHint().width()) << when;
            }
        }
    };
    expectWhole("opening");
    // "Стоп" takes the place of "Старт" without cutting it.
    choose("cxComboBox1", "Скорость Nr");
    f.start();
    QApplication::processEvents();
    expectWhole("running");
    f.stop();
    f.resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(f.size(), f.minimumSize());
    expectWhole("smallest");
}

TEST_F(OscilloscopeWindowTest, TheGeometryIsRestoredOnlyWhenAScreenShowsItWhole) {
    OscilloscopeWindow& f = open();
    const QRect screen = f.screen()->availableGeometry();
    const QSize opening = f.openingSize();
    const QSize smallest = f.minimumSize();
    f.close();
    form.reset();
    struct Case {
        const char* label;
        QRect stored;
        bool taken;
    };
    const QPoint inside = screen.topLeft() + QPoint(10, 10);
    const Case cases[] = {
        {"fits", QRect(inside, smallest + QSize(4, 3)), true},
        {"off the screen", QRect(screen.bottomRight() + QPoint(50, 50), opening), false},
        {"larger than the screen", QRect(inside, screen.size() * 2), false},
        {"smaller than the controls", QRect(inside, QSize(100, 80)), false},
        {"none", QRect(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeSettings({{"Geometry", c.stored}});
        OscilloscopeWindow& g = open();
        if (c.taken) {
            EXPECT_EQ(g.geometry(), c.stored);
        } else {
            EXPECT_EQ(g.size(), opening.boundedTo(screen.size()).expandedTo(smallest));
            // Centred, up to the few pixels the frame and an odd size leave.
            EXPECT_LE((g.geometry().center() - screen.center()).manhattanLength(), 4);
        }
        // What the window closes with is what the next one opens with.
        g.setGeometry(QRect(inside + QPoint(5, 5), smallest + QSize(7, 9)));
        g.close();
        QSettings s(SettingsStore::file(), QSettings::IniFormat);
        EXPECT_EQ(s.value(OscilloscopeWindow::settingsGroup() + QStringLiteral("/Geometry")),
                  QVariant(g.geometry()));
        form.reset();
    }
}

TEST_F(OscilloscopeWindowTest, DeltaTFromTheSettingsFileIsKeptWithinItsRange) {
    struct Case {
        QVariant stored;
        double deltaT;
    };
    const Case cases[] = {
        {QStringLiteral("0.25"), 0.25}, {QStringLiteral("1e-9"), 0.05},
        {QStringLiteral("3e6"), 60.0},  {QStringLiteral("inf"), 0.1},
        {QStringLiteral("nan"), 0.1},   {QStringLiteral("-1"), 0.1},
        {QStringLiteral("abc"), 0.1},   {QVariant(), 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        QFile::remove(SettingsStore::file());
        if (c.stored.isValid())
            writeSettings({{"DeltaT", c.stored}});
        OscilloscopeWindow& f = open();
        EXPECT_DOUBLE_EQ(f.deltaT(), c.deltaT);
        choose("cxComboBox1", "Скорость Nr");
        f.timeKnob()->setSelectedIndex(knobTenSeconds);
        f.start();
        EXPECT_DOUBLE_EQ(f.panel()->xDataDt(), c.deltaT);
        EXPECT_EQ(f.capture().sweepLength(), static_cast<int>(std::lround(10.0 / c.deltaT)));
        f.stop();
        form.reset();
    }
}

TEST_F(OscilloscopeWindowTest, TypedDeltaTOutsideItsRangeIsRefusedWithTheLimits) {
    OscilloscopeWindow& f = open();
    auto* field = qobject_cast<QLineEdit*>(f.inspector()->editor(QStringLiteral("DeltaT")));
    ASSERT_NE(field, nullptr);
    struct Case {
        const char* typed;
        double deltaT; // what the window has afterwards
        bool refused;
    };
    const Case cases[] = {
        {"0", 0.1, true},     {"49,9999", 0.1, true}, {"50", 0.05, false},
        {"60000", 60, false}, {"60001", 60, true},    {"3000000", 60, true},
    };
    for (const Case& c : cases) {
        recorder.clear();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(f.deltaT(), c.deltaT) << c.typed;
        EXPECT_EQ(recorder.entries.size(), c.refused ? 1 : 0) << c.typed;
    }
}

TEST_F(OscilloscopeWindowTest, StopStartsAgainTheMonitoringThatStartStopped) {
    int starts = 0;
    struct Case {
        const char* label;
        bool monitoring; // running when Start is pressed
        std::function<void(OscilloscopeWindow&)> end;
        int starts;
    };
    const Case cases[] = {
        {"Stop", true, [](OscilloscopeWindow& f) { f.stop(); }, 1},
        {"close", true, [](OscilloscopeWindow& f) { f.close(); }, 1},
        {"not running before", false, [](OscilloscopeWindow& f) { f.stop(); }, 0},
        {"the link failed", true, [this](OscilloscopeWindow&) { emit engine().activityDropped(); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        starts = 0;
        monitoringStops = 0;
        engine().setOnline(true);
        OscilloscopeLinks l = links();
        l.startMonitoring = [&starts, this] {
            ++starts;
            engine().busy().set(BusyMark::Monitoring);
        };
        form = std::make_unique<OscilloscopeWindow>(nullptr, l);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        engine().busy().clear(BusyMark::Monitoring);
        if (c.monitoring)
            engine().busy().set(BusyMark::Monitoring);
        choose("cxComboBox1", "Скорость Nr");
        form->start();
        EXPECT_EQ(monitoringStops, c.monitoring ? 1 : 0);
        c.end(*form);
        EXPECT_EQ(starts, c.starts);
        // A second Stop starts nothing more.
        form->stop();
        EXPECT_EQ(starts, c.starts);
        form.reset();
    }
}

TEST_F(OscilloscopeWindowTest, TheSweepWaitsForItsTriggerOrRunsFreeInTheAutomaticMode) {
    struct Case {
        const char* label;
        const char* mode;
        std::vector<double> shown;
        std::vector<double> screen; // in the variable's unit
        bool waiting;
    };
    // N = 5 (0.5 s of 0.1 s), threshold 0.05 V/s: a step of 100 units (0.1 V) is an edge.
    const Case cases[] = {
        {"steady, waiting", "Ждущий", std::vector<double>(8, 300.0), {}, true},
        {"steady, automatic",
         "Автоматический",
         std::vector<double>(8, 300.0),
         {300, 300, 300, 300, 300, 300},
         true},
        {"edge, waiting",
         "Ждущий",
         {0, 0, 0, 100, 200, 300, 400, 500},
         {0, 100, 200, 300, 400, 500},
         true},
        {"edge in the middle of a sweep", "Ждущий", {0, 0, 100}, {0, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OscilloscopeWindow& f = open();
        auto* sync =
            qobject_cast<QLineEdit*>(f.inspector()->editor(QStringLiteral("SyncronizingChannel")));
        sync->setText(QStringLiteral("0"));
        emit sync->editingFinished();
        auto* mode = qobject_cast<QComboBox*>(f.inspector()->editor(QStringLiteral("SweepMode")));
        mode->setCurrentIndex(mode->findText(QString::fromUtf8(c.mode)));
        emit mode->activated(mode->currentIndex());
        choose("cxComboBox1", "Скорость Nr");
        f.timeKnob()->setSelectedIndex(knobHalfSecond);
        f.start();
        for (double v : c.shown) {
            showInMonitor(QStringLiteral("Nr"), v);
            f.takeSample();
        }
        expectSamples(f.capture().values(), c.screen);
        EXPECT_EQ(child<QLabel>("WaitLabel")->isVisible(), c.waiting);
        if (c.waiting) {
            EXPECT_EQ(child<QLabel>("WaitLabel")->text(), QStringLiteral("Ожидание синхронизации"));
        }
        f.stop();
        EXPECT_FALSE(child<QLabel>("WaitLabel")->isVisible());
        form.reset();
    }
}

TEST_F(OscilloscopeWindowTest, SavedDataIsTheLastWholeSweepAndThePictureNamesItsScales) {
    OscilloscopeWindow& f = open();
    choose("cxComboBox1", "Скорость Nr");
    f.timeKnob()->setSelectedIndex(knobHalfSecond); // N = 5
    f.scaleKnob()->setSelectedIndex(knob1V);
    f.start();
    for (int i = 0; i < 9; ++i) { // a whole sweep of six and three of the next
        showInMonitor(QStringLiteral("Nr"), 10.0 * i);
        f.takeSample();
    }
    saveAnswer = dir.filePath(QStringLiteral("sweep.csv"));
    f.saveDataAction->trigger();
    OscCsvCapture read;
    ASSERT_TRUE(OscCsv::read(saveAnswer, &read));
    expectSamples(read.values, {0, 10, 20, 30, 40, 50});
    EXPECT_EQ(f.capture().length(), 6) << "the screen shows a whole trace too";

    saveAnswer = dir.filePath(QStringLiteral("sweep.png"));
    f.saveImageAction->trigger();
    const QImage picture(saveAnswer);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), f.panel()->width());
    EXPECT_GT(picture.height(), f.panel()->height()) << "a strip for the caption";
    // 0.5 s over 10 columns, ±1 V over 10 rows at 1000 units a volt.
    EXPECT_EQ(picture.text(QStringLiteral("TimePerDivision")), QStringLiteral("50 мс"));
    EXPECT_EQ(picture.text(QStringLiteral("ScalePerDivision")),
              NumberText::fromNumber(0.2) + QStringLiteral(" В (200 об/мин)"));
    EXPECT_EQ(picture.text(QStringLiteral("Variable")), QStringLiteral("Скорость Nr"));
    EXPECT_EQ(picture.text(QStringLiteral("Unit")), QStringLiteral("об/мин"));
    EXPECT_FALSE(picture.text(QStringLiteral("Creation Time")).isEmpty());
    // The caption is written in the strip.
    int dark = 0;
    for (int y = f.panel()->height(); y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    }
    EXPECT_GT(dark, 50);
}

} // namespace
