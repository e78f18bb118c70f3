#include "core/program_folder.h"
#include "gui/live/live_monitors.h"
#include "gui/live/live_operations.h"
#include "gui/params/param_tree.h"
#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "live/cyclogram.h"
#include "live/schema_workspace.h"
#include "message_recorder.h"
#include "params/schema_editor.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

SchemaWorkspace::LoadRequest templateOf(const QString& file) {
    SchemaWorkspace::LoadRequest request;
    request.path = ProgramFolder::sysFile(file);
    return request;
}

} // namespace

// A schema can be opened, edited and linked without any window.
TEST(SchemaWorkspace, LoadsATemplateWithItsEditorAndLinkAndNoWindow) {
    MessageRecorder messages;
    SchemaWorkspace workspace;
    const SchemaWorkspace::LoadResult result =
        workspace.load(templateOf(QStringLiteral("def_VIC.stp")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.documentLoaded);
    EXPECT_TRUE(result.knownType);
    EXPECT_EQ(workspace.schemaType(), SchemaType::Vic);
    ASSERT_NE(workspace.editor(), nullptr);
    ASSERT_NE(workspace.link(), nullptr);
    ASSERT_NE(workspace.transfer(), nullptr);
    EXPECT_GT(workspace.registerMap().size(), 0);
    EXPECT_NE(workspace.editor()->findRow(TreeKind::Main, QStringLiteral("Step0Nr")), nullptr);
    EXPECT_EQ(workspace.link()->engine()->document(), &workspace.document());
    // The live operations come only when a window starts them.
    EXPECT_EQ(LiveOperations::monitors(&workspace), nullptr);
    EXPECT_EQ(LiveOperations::cyclogram(&workspace), nullptr);
    LiveOperations::start(&workspace);
    ASSERT_NE(LiveOperations::monitors(&workspace), nullptr);
    EXPECT_NE(LiveOperations::cyclogram(&workspace), nullptr);
    EXPECT_NE(LiveOperations::procedures(&workspace), nullptr);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST(SchemaWorkspace, AFileThatDoesNotLoadLeavesNoEditorOrLink) {
    MessageRecorder messages;
    SchemaWorkspace workspace;
    SchemaWorkspace::LoadRequest request;
    request.path = QStringLiteral("/nonexistent/folder/schema.xml");
    const SchemaWorkspace::LoadResult result = workspace.load(request);
    EXPECT_FALSE(result.documentLoaded);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(workspace.editor(), nullptr);
    EXPECT_EQ(workspace.link(), nullptr);
}

// A map with broken rows would put values onto other parameters' registers.
TEST(SchemaWorkspace, ARegisterMapWithBrokenRowsIsListedAndRefused) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sys = folder.path() + QStringLiteral("/SysFiles/");
    ASSERT_TRUE(QDir().mkpath(sys));
    for (const char* name : {"NodesMaxList.xml", "def_VIC.stp"})
        ASSERT_TRUE(QFile::copy(ProgramFolder::sysFile(QString::fromLatin1(name)),
                                sys + QString::fromLatin1(name)));
    QFile map(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    QByteArray text = map.readAll();
    // An address that is no number.
    const int at = text.indexOf("Addr=\"8448\"");
    ASSERT_GE(at, 0);
    text.insert(at + 6, "x");
    QFile broken(sys + QStringLiteral("Com_Param_Table.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(text);
    broken.close();

    ProgramFolder::setOverride(folder.path());
    MessageRecorder messages;
    SchemaWorkspace workspace;
    const SchemaWorkspace::LoadResult result =
        workspace.load(templateOf(QStringLiteral("def_VIC.stp")));
    ProgramFolder::setOverride(QString());
    EXPECT_TRUE(result.documentLoaded);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(workspace.editor(), nullptr);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().constFirst().contains(QStringLiteral("содержит неверные строки")))
        << messages.texts().constFirst().toStdString();
}

// While a profile plays, the single-parameter monitor's reads stay out of its way; when it
// ends, the monitor goes on as the user left it.
TEST(SchemaWorkspace, ACyclogramPausesTheParameterMonitorAndResumesIt) {
    MessageRecorder messages;
    SchemaWorkspace workspace;
    ASSERT_TRUE(workspace.load(templateOf(QStringLiteral("def_VIC.stp"))).ok);
    LiveOperations::start(&workspace);
    ParameterMonitor* monitor = LiveOperations::monitors(&workspace)->parameterMonitor();
    monitor->setPeriod(ParameterMonitor::Period::OneSecond);
    monitor->enableAction()->setChecked(true);
    monitor->start();
    ASSERT_TRUE(monitor->timerRunning());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile profile(folder.filePath(QStringLiteral("profile.cgm")));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("1 100 2000 2\n2 0 0 0\n");
    profile.close();
    Cyclogram* cyclogram = LiveOperations::cyclogram(&workspace);
    cyclogram->setFilePath(profile.fileName());
    ASSERT_TRUE(cyclogram->start()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(monitor->timerRunning());

    cyclogram->stop();
    EXPECT_TRUE(monitor->timerRunning());

    // Switched off, the monitor stays off after the next play.
    monitor->enableAction()->setChecked(false);
    monitor->stop();
    ASSERT_TRUE(cyclogram->start());
    cyclogram->stop();
    EXPECT_FALSE(monitor->timerRunning());
}
