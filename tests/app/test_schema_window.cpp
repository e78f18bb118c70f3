// The schema window: load steps, pages and navigation, its parameters dialog, and a whole
// session with a drive behind a TCP gateway.
#include "core/process_flags.h"
#include "core/register_map.h"
#include "gui/live/live_monitors.h"
#include "gui/params/diagram_page.h"
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "gui/windows/connection_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/windows/navigation_bar.h"
#include "gui/windows/schema_params_dialog.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "live/monitoring.h"
#include "modbus/modbus_master.h"
#include "modbus/serial_line.h"
#include "params/parameter_tree_model.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"
#include "support/window_steps.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

namespace {

class SchemaWindowTest : public AppTest {
protected:
    QStringList visibleLinks(NavigationGroup* group) {
        QStringList out;
        for (NavigationLink* link : group->links()) {
            if (!link->isHidden())
                out << link->fullText();
        }
        return out;
    }
};

// Once, for every type: VR schemas used to read the map twice and report it twice.
TEST_F(SchemaWindowTest, MissingRegisterMapIsReportedOnceAndTheSchemaStillOpens) {
    folder.removeSysFile(QStringLiteral("Com_Param_Table.xml"));
    auto main = makeMainWindow();
    for (int type : {2, 6}) {
        recorder.clear();
        SchemaWindow* form =
            main->openSchema(folder.writeSchema(QStringLiteral("a%1.xml").arg(type), type, 4));
        ASSERT_NE(form, nullptr) << type;
        EXPECT_EQ(recorder.texts(),
                  QStringList{QStringLiteral("Не найден системный файл  ") +
                              folder.sysFile(QStringLiteral("Com_Param_Table.xml"))})
            << type;
        EXPECT_EQ(form->registerMap().size(), 0) << type;
    }
}

TEST_F(SchemaWindowTest, SchemaTypeDecidesChartAndTrees) {
    struct Case {
        int type;
        QString chart;
        bool trees;
    };
    const Case cases[] = {
        {1, QStringLiteral("Chart_SIO.flc"), true},
        {3, QStringLiteral("Chart_VSC.flc"), true},
        {5, QStringLiteral("Chart_Empty.flc"), false},
        {6, QStringLiteral("Chart_VR.flc"), true},
    };
    auto main = makeMainWindow();
    for (const Case& c : cases) {
        SchemaWindow* form =
            main->openSchema(folder.writeSchema(QStringLiteral("t%1.xml").arg(c.type), c.type, 1));
        ASSERT_NE(form, nullptr) << c.type;
        EXPECT_EQ(QFileInfo(form->chartFile()).fileName(), c.chart);
        EXPECT_EQ(form->diagramPage()->widget()->size(), QSize(1600, 850));
        EXPECT_EQ(EditorViews::of(form->editor())->tree(TreeKind::Main)->rowCount() > 0, c.trees)
            << c.type;
        EXPECT_EQ(form->determineSensorAngleAction->isVisible(), c.trees) << c.type;
    }
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(SchemaWindowTest, MissingPowerSizeLimitsMakeLoadingFail) {
    folder.removeSysFile(QStringLiteral("NodesMaxList.xml"));
    auto main = makeMainWindow();
    const QString path = folder.writeSchema(QStringLiteral("a.xml"), 2, 4);
    EXPECT_EQ(main->openSchema(path), nullptr);
    onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
        d.confirm();
        return d.result();
    });
    EXPECT_EQ(main->newSchema(), nullptr);
    EXPECT_EQ(recorder.texts(),
              (QStringList{QStringLiteral("Ошибка загрузки схемы из файла \"%1\" !").arg(path),
                           QStringLiteral("Ошибка загрузки схемы из файла \"%1\" !")
                               .arg(folder.sysFile(QStringLiteral("def_SIO.stp")))}));
    EXPECT_TRUE(main->schemaWindows().isEmpty());
}

TEST_F(SchemaWindowTest, PagesAndNavigationGroups) {
    auto main = makeMainWindow();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    QStringList pages;
    for (int i = 0; i < form->pages()->count(); ++i)
        pages << form->pages()->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Режимы", "Параметры", "Схема"}));
    EXPECT_EQ(form->currentPage(), SchemaWindow::ModesPage);

    NavigationBar* nav = form->navigationBar();
    NavigationGroup* tasks = nav->group(QStringLiteral("Задачи"));
    NavigationGroup* groups = nav->group(QStringLiteral("Группы параметров"));
    ASSERT_TRUE(tasks && groups);
    EXPECT_TRUE(visibleLinks(tasks).contains(QStringLiteral("Соединиться с ПЧ")));
    EXPECT_EQ(visibleLinks(groups),
              (QStringList{"Набор параметров 1", "Набор параметров 2", "Набор параметров 3",
                           "Набор параметров 4", "История отключений", "Инициализация",
                           "Специальные режимы", "Раскрыть все", "Свернуть все"}));
    // The parameter groups are offered exactly while the parameter page is shown.
    for (int page : {SchemaWindow::ParamsPage, SchemaWindow::SchemaPage, SchemaWindow::ModesPage,
                     SchemaWindow::ParamsPage}) {
        form->setCurrentPage(page);
        EXPECT_EQ(groups->isVisibleTo(nav), page == SchemaWindow::ParamsPage) << page;
    }
    // A section link opens its group in the parameter tree.
    ParamTree* tree = EditorViews::of(form->editor())->tree(TreeKind::Main);
    for (NavigationLink* link : groups->links()) {
        if (link->fullText() == QStringLiteral("Набор параметров 3"))
            link->click();
    }
    EXPECT_TRUE(tree->isRowExpanded(tree->findRow(QStringLiteral("ParamSet3"))));
    EXPECT_FALSE(tree->isRowExpanded(tree->findRow(QStringLiteral("ParamSet1"))));
    // Offline, only connecting and choosing the active set are possible.
    EXPECT_TRUE(form->connectAction->isEnabled());
    EXPECT_TRUE(form->selectParamSetAction->isEnabled());
    EXPECT_FALSE(form->disconnectAction->isEnabled());
    EXPECT_FALSE(form->receiveAllAction->isEnabled());
}

TEST_F(SchemaWindowTest, SchemaParametersRenameTheFileAndKeepTypeAndSize) {
    auto main = makeMainWindow();
    const QString path = folder.writeSchema(QStringLiteral("old.xml"), 3, 2);
    SchemaWindow* form = main->openSchema(path);
    ASSERT_NE(form, nullptr);
    form->document().body().removeChild(form->document().element(QStringLiteral("Description")));
    form->document().loadData(form->document().dom().toByteArray());
    onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Параметры схемы"));
        EXPECT_EQ(d.name(), QStringLiteral("old.xml"));
        EXPECT_EQ(d.description(), QStringLiteral("Нет описания"));
        EXPECT_FALSE(d.typeChoice()->isEnabled());
        EXPECT_FALSE(d.powerChoice()->isEnabled());
        EXPECT_EQ(d.typeIndex(), 2);
        EXPECT_EQ(d.powerText(), QStringLiteral("10 А"));
        d.setName(QStringLiteral("new.xml"));
        d.setDescription(QStringLiteral("Насос 2"));
        d.confirm();
        return d.result();
    });
    ASSERT_TRUE(main->editSchemaParams());
    EXPECT_EQ(form->path(), folder.dataFile(QStringLiteral("new.xml")));
    EXPECT_EQ(form->windowTitle(), form->path());
    EXPECT_EQ(form->schemaValue(QStringLiteral("Name")), QStringLiteral("new.xml"));
    EXPECT_EQ(form->schemaValue(QStringLiteral("Description")), QStringLiteral("Насос 2"));
    EXPECT_EQ(form->schemaType(), SchemaType::Vsc);
    EXPECT_EQ(form->powerSize(), 2);
    EXPECT_TRUE(form->isModified()); // so that closing offers to save the change
}

TEST_F(SchemaWindowTest, SavingStampsTheModifyDateAndTakesThePath) {
    auto main = makeMainWindow();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->schemaValue(QStringLiteral("ModifyDate")).isEmpty());
    const QString target = folder.dataFile(QStringLiteral("b.xml"));
    ASSERT_TRUE(form->saveSchema(target));
    EXPECT_FALSE(form->schemaValue(QStringLiteral("ModifyDate")).isEmpty());
    EXPECT_TRUE(SchemaParamsDialog::parseDateTime(form->schemaValue(QStringLiteral("ModifyDate")))
                    .isValid());
    EXPECT_EQ(form->path(), target);
    EXPECT_EQ(form->schemaValue(QStringLiteral("Name")), QStringLiteral("b.xml"));
    // A failed write still leaves the window on the path it was given.
    const QString bad = folder.dataFile(QStringLiteral("none/c.xml"));
    EXPECT_FALSE(form->saveSchema(bad));
    EXPECT_EQ(form->path(), bad);
}

// Everything a window does with a drive on a serial line, with the drive behind a gateway:
// the line chosen in the connection dialog, receive all, an edit sent by transmit all,
// monitoring and disconnect, in either framing a gateway may need.
class SchemaWindowOverTcp : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(SchemaWindowOverTcp, ConnectsReceivesTransmitsMonitorsAndDisconnects) {
    folder.useDeliveredSysFiles();
    ProcessFlags::setImmediateWrite(false); // the edit waits for transmit all
    DriveSimProcess::Config config;         // VIC-32 А
    config.tcpFraming = GetParam();
    config.address = 5; // the unit id
    DriveSimProcess drive(config);
    QString error;
    ASSERT_TRUE(drive.start(&error)) << error.toStdString();

    auto main = makeMainWindow();
    main->applyAccessLevel(AccessLevel::User);
    SchemaWindow* form = newSchemaThroughDialog(*main, SchemaType::Vic, 4);
    ASSERT_NE(form, nullptr);
    // The template's software release belongs to no drive: unknown until one is read.
    const auto releaseUnread = [form] {
        ParamTree* monitor = EditorViews::of(form->editor())->tree(TreeKind::Monitor);
        const QModelIndex release = monitor->cellIndex(
            form->editor()->findRow(TreeKind::Monitor, QStringLiteral("HardRelease")), clnValue);
        EXPECT_TRUE(release.isValid());
        return release.data(ParameterTreeModel::UnreadRole).toBool();
    };
    EXPECT_TRUE(releaseUnread());

    const int framing = GetParam() == SerialLine::Tcp ? 0 : 1;
    int opened = 0;
    onDialog<ConnectionDialog>([&](ConnectionDialog& d) {
        ++opened;
        d.lineBox()->setCurrentText("TCP");
        d.hostEdit()->setText("127.0.0.1");
        d.tcpPortBox()->setValue(drive.tcpPort());
        d.tcpFramingBox()->setCurrentIndex(framing);
        d.slaveBox()->setValue(5);
        d.connectPressed();
        return d.result();
    });
    main->connectionSettingsAction->trigger();
    clearDialogHook();
    ASSERT_EQ(opened, 1);
    ASSERT_TRUE(
        waitUntil([&] { return main->statusPanels()->text(0) == QLatin1String("ONLINE"); }, 10000))
        << recorder.texts().join('|').toStdString();
    const ModbusMaster* master = form->link()->master();
    EXPECT_TRUE(master->isTcp());
    EXPECT_EQ(master->protocolMode(), GetParam());
    EXPECT_TRUE(form->schemaValue("HardRelease").startsWith("VIC-032"));
    // The identification read the release: the monitor shows it as this drive's.
    EXPECT_FALSE(releaseUnread());

    const RegisterRow* kp = form->registerMap().findRow("RS_Kp1");
    ASSERT_NE(kp, nullptr);
    drive.set("RS_Kp1", 123);
    runTransfer(form, form->receiveAllAction);
    EXPECT_EQ(qRound(form->document().number("RS_Kp1") / kp->scale), 123);

    ASSERT_TRUE(form->editor()->commitValue(TreeKind::Main, "RS_Kp1", CommitFrom::User, "7.5"));
    const int edited = qRound(form->document().number("RS_Kp1") / kp->scale);
    ASSERT_NE(edited, 123);
    EXPECT_EQ(drive.get("RS_Kp1"), 123) << "deferred, the edit went out by itself";
    recorder.answers = {MessageSink::Yes};
    runTransfer(form, form->transmitAllAction);
    ASSERT_EQ(recorder.entries.size(), 1);
    EXPECT_EQ(recorder.entries[0].kind, MessageSink::Kind::Question);
    recorder.clear();
    EXPECT_EQ(drive.get("RS_Kp1"), edited);

    monitorBriefly(form);

    form->disconnectAction->trigger();
    EXPECT_EQ(main->statusPanels()->text(0), "OFFLINE");
    EXPECT_FALSE(master->isPortOpen());
    EXPECT_TRUE(form->connectAction->isEnabled());
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Framings, SchemaWindowOverTcp,
                         ::testing::Values(int(SerialLine::Tcp), int(SerialLine::Rtu)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SerialLine::Tcp ? "ModbusTcp"
                                                                              : "RtuOverTcp");
                         });

} // namespace
