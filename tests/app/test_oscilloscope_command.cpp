// "Осциллограф" in the main window: one oscilloscope window for the active schema window,
// shown again rather than made twice, and closed before any schema window closes.
#include "gui/scope/oscilloscope_window.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "link/drive_link.h"
#include "link/request_engine.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {

class OscilloscopeCommandTest : public AppTest {};

TEST_F(OscilloscopeCommandTest, OneWindowOpensForTheActiveSchemaWindow) {
    auto main = makeMainWindow();
    main->openOscilloscopeAction->trigger();
    EXPECT_EQ(main->oscilloscope(), nullptr) << "no schema window, no oscilloscope";
    EXPECT_FALSE(main->isOscilloscopeOpen());

    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    main->openOscilloscopeAction->trigger();
    QPointer<OscilloscopeWindow> scope = main->oscilloscope();
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(main->isOscilloscopeOpen());
    EXPECT_TRUE(scope->isVisible());
    EXPECT_TRUE(scope->isWindow());
    EXPECT_EQ(scope->parentWidget(), nullptr) << "a task-bar button of its own";
    EXPECT_TRUE(recorder.entries.isEmpty()) << recorder.texts().join('\n').toStdString();

    // Again: the same window comes back.
    scope->hide();
    main->openOscilloscopeAction->trigger();
    EXPECT_EQ(main->oscilloscope(), scope.data());
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<OscilloscopeWindow*>(w) != nullptr;
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(scope->isVisible());

    // It records through that window's link.
    auto* box = scope->findChild<QComboBox*>(QStringLiteral("cxComboBox1"));
    box->setCurrentIndex(box->findText(QStringLiteral("Скорость Nr")));
    scope->start();
    EXPECT_TRUE(form->link()->engine()->busy().has(BusyMark::OscilloscopeActive));

    // Its own "Закрыть" clears the mark; the next command makes a new one.
    scope->close();
    QTRY_VERIFY_WITH_TIMEOUT(scope.isNull(), 2000);
    EXPECT_FALSE(main->isOscilloscopeOpen());
    EXPECT_FALSE(form->link()->engine()->busy().has(BusyMark::OscilloscopeActive));
    main->openOscilloscopeAction->trigger();
    EXPECT_NE(main->oscilloscope(), nullptr);
}

TEST_F(OscilloscopeCommandTest, ClosingASchemaWindowClosesTheOscilloscopeFirst) {
    auto main = makeMainWindow();
    SchemaWindow* first = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    SchemaWindow* second = main->openSchema(folder.writeSchema(QStringLiteral("b.xml"), 2, 4));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    main->openOscilloscopeAction->trigger();
    QPointer<OscilloscopeWindow> scope = main->oscilloscope();
    ASSERT_NE(scope, nullptr);
    scope->start();

    // Any schema window, not only the one it was opened for.
    ASSERT_TRUE(first->subWindow()->close());
    EXPECT_FALSE(main->isOscilloscopeOpen());
    QTRY_VERIFY_WITH_TIMEOUT(scope.isNull(), 2000);
    ASSERT_TRUE(main->closeAll());
}

TEST_F(OscilloscopeCommandTest, TheMainWindowTakesTheOscilloscopeWithIt) {
    auto main = makeMainWindow();
    ASSERT_NE(main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4)), nullptr);
    main->openOscilloscopeAction->trigger();
    QPointer<OscilloscopeWindow> scope = main->oscilloscope();
    ASSERT_NE(scope, nullptr);
    scope->start();
    main.reset();
    EXPECT_TRUE(scope.isNull());
}

} // namespace
