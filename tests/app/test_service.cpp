// Service commands: the flash programmer, the help window and the about box.
#include "core/app_info.h"
#include "gui/params/editor_views.h"
#include "gui/windows/about_dialog.h"
#include "gui/windows/connection_dialog.h"
#include "gui/windows/dialog_runner.h"
#include "gui/windows/flasher_launcher.h"
#include "gui/windows/gui_application.h"
#include "gui/windows/help_viewer.h"
#include "gui/windows/main_window.h"
#include "gui/windows/message_box_sink.h"
#include "gui/windows/navigation_bar.h"
#include "gui/windows/password_dialog.h"
#include "gui/windows/schema_params_dialog.h"
#include "gui/windows/schema_window.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Triggers the main window's service actions and checks what they leave behind: recorded
// file-dialog requests, message texts, the INI file, the help window and the URL handed to the
// opener. For the programmer, the fixture writes a shell script into the test folder; once
// started, the script writes a marker file, which the test polls for, reads and deletes. Dialogs
// are handled by a hook that must be installed before the action is triggered, and whose return
// value stands for the user's choice. The URL opener is set through a static function, so it
// outlasts a test unless it is reset.
class ServiceTest : public AppTest {
protected:
    // A stand-in programmer: records how many arguments it was started with.
    QString writeProgrammer(const QString& name) {
        // The name is joined on directly, so folder.path() has to end with a separator.
        QString path = folder.path() + name;
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The shell expands $# when the script runs, while the marker path is fixed now and quoted
        // so that spaces in it survive. The echo also supplies the line feed that waitForStart()
        // looks for.
        script.write("#!/bin/sh\necho \"$#\" > \"" + marker().toUtf8() + "\"\n");
        script.close();
        // Without the execute right the script could not be started as a program.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    QString marker() const { return folder.path() + QStringLiteral("started.txt"); }
    // Waits (bounded) until the programmer has run; returns what it recorded.
    QString waitForStart() {
        // The line is complete once its line feed is there.
        const bool started = QTest::qWaitFor(
            [this] {
                // Opened afresh on each poll: a file that is not there yet just fails to open and
                // the wait goes on. The shell creates the file before echo fills it, so existence
                // alone would not be enough.
                QFile f(marker());
                return f.open(QIODevice::ReadOnly) && f.readAll().endsWith('\n');
            },
            10000);
        // Not an ASSERT, which needs a void function. After a timeout the text is normally empty,
        // so the caller's comparison fails as well.
        EXPECT_TRUE(started);
        QFile f(marker());
        f.open(QIODevice::ReadOnly);
        QString text = QString::fromUtf8(f.readAll()).trimmed();
        f.close();
        // Removed so that a second start in the same test cannot be satisfied by the record of the
        // first.
        QFile::remove(marker());
        return text;
    }
    // Reads through its own QSettings object on the INI file, so the check covers what was stored
    // and not just what the launcher remembers. A missing key gives an empty string.
    QString storedFlasherPath() {
        QSettings settings(folder.settingsFile(), QSettings::IniFormat);
        return settings.value(QStringLiteral("TMainForm/FlasherPath")).toString();
    }
};

TEST_F(ServiceTest, FirstFirmwareCommandAsksForTheProgrammerThenStartsItWithoutAsking) {
    auto main = makeMainWindow();
    const QString programmer = writeProgrammer(QStringLiteral("flash"));
    // Only one answer is queued; the number of recorded requests then tells whether a file was
    // asked for again.
    files.openAnswers << programmer;
    main->startFlasherAction->trigger();
    ASSERT_EQ(files.openRequests.size(), 1);
    // Compared as QDir so that a trailing slash makes no difference.
    EXPECT_EQ(QDir(files.openRequests[0].folder), QDir(folder.path()));
    EXPECT_EQ(files.openRequests[0].filters, FlasherLauncher::fileFilters());
    EXPECT_TRUE(files.openRequests[0].filters.value(0).contains(QStringLiteral("(flash.exe")));
    EXPECT_TRUE(files.openRequests[0].executablesOnly);
    EXPECT_EQ(waitForStart(), QStringLiteral("0")); // no arguments
    EXPECT_EQ(storedFlasherPath(), programmer);

    // The path stored by the first run is used now, so the request count stays at 1 while the
    // marker, deleted in between, appears again.
    main->startFlasherAction->trigger();
    EXPECT_EQ(files.openRequests.size(), 1); // not asked again
    EXPECT_EQ(waitForStart(), QStringLiteral("0"));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(ServiceTest, CancelledFirmwareChoiceFailsSilentlyAndKeepsThePath) {
    auto main = makeMainWindow();
    main->startFlasherAction->trigger();
    EXPECT_EQ(files.openRequests.size(), 1);
    EXPECT_EQ(storedFlasherPath(), QStringLiteral("c:\\"));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(ServiceTest, HelpShowsTheTopicOfItsContextNumber) {
    auto main = makeMainWindow();
    HelpViewer* help = main->helpViewer();
    EXPECT_EQ(help->helpFile(), folder.sysFile(QStringLiteral("TORVANE.HLP")));
    ASSERT_TRUE(help->showContents());
    ASSERT_NE(help->window(), nullptr);
    EXPECT_TRUE(help->window()->isVisible());
    QScrollBar* bar = help->window()->browser()->verticalScrollBar();
    // The scroll position tells which topic is in view. Contents, topic 5 and topic 10 follow one
    // another down the same document, so each jump must raise the value; the margin of 100 rules
    // out a mere nudge.
    const int atContents = bar->value();
    ASSERT_TRUE(help->showContext(5));
    const int at5 = bar->value();
    ASSERT_TRUE(help->showContext(10));
    const int at10 = bar->value();
    EXPECT_GT(at5, atContents + 100);
    EXPECT_GT(at10, at5 + 100);
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(ServiceTest, F1OpensTheTopicOfTheFocusedControl) {
    auto main = makeMainWindow();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    struct Case {
        QWidget* widget;
        int context;
    };
    PasswordDialog* access = main->passwordDialog();
    SchemaParamsDialog params;
    const Case cases[] = {
        {main->mdiArea(), 1},
        {form->pages(), 5},
        {form->navigationBar(), 9},
        {EditorViews::of(form->editor())->monitorTreeWidget(), 11},
        {EditorViews::of(form->editor())->mainTreeWidget(), 14},
        {params.nameEdit(), 6},
        {access, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelpViewer::contextOf(c.widget), c.context);
    }
    QTest::keyClick(EditorViews::of(form->editor())->mainTreeWidget(), Qt::Key_F1);
    EXPECT_EQ(main->helpViewer()->shownContext(), 14);
    EXPECT_TRUE(main->helpViewer()->window()->isVisible());
}

TEST_F(ServiceTest, MissingHelpFileIsReported) {
    // Removed before the main window is built, so the program never sees the file.
    folder.removeSysFile(QStringLiteral("TORVANE.HLP"));
    auto main = makeMainWindow();
    main->helpContentsAction->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Не найден файл справки ") +
                                            folder.sysFile(QStringLiteral("TORVANE.HLP"))});
}

// recordUrl is a plain function and can capture nothing, so it leaves its result here; a test has
// to clear it first.
QUrl openedUrl;
bool recordUrl(const QUrl& url) {
    openedUrl = url;
    return true;
}

TEST_F(ServiceTest, AboutBoxShowsVersionsAndOpensTheMakersSite) {
    auto main = makeMainWindow();
    AboutDialog::setUrlOpener(recordUrl);
    openedUrl.clear();
    QStringList labels;
    onDialog<AboutDialog>([&labels](AboutDialog& about) {
        EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе Torvane ") + AppInfo::version());
        for (QLabel* label : about.findChildren<QLabel*>())
            labels << label->text();
        emit about.linkLabel()->linkActivated(AppInfo::makerWebAddress());
        return int(QDialog::Accepted);
    });
    main->aboutAction->trigger();
    AboutDialog::setUrlOpener(nullptr);
    // The number comes from the project version; a broken generation would leave it empty or
    // unreplaced.
    const QString version = AppInfo::version();
    static const QRegularExpression numbers(QStringLiteral("^\\d+(\\.\\d+)+$"));
    EXPECT_TRUE(numbers.match(version).hasMatch()) << version.toStdString();
    for (const QString& text :
         {QStringLiteral("Управляющий интерфейс Torvane v") + version,
          QStringLiteral("Версия ядра: ") + version, QStringLiteral("Версия схем: ") + version,
          QStringLiteral("Версия ПО ПЧ: 060315")})
        EXPECT_TRUE(labels.contains(text)) << text.toStdString();
    EXPECT_TRUE(labels.contains(AppInfo::makerName()));
    EXPECT_EQ(openedUrl, QUrl(AppInfo::makerWebAddress()));
}

TEST_F(ServiceTest, F1InTheConnectionSettingsOpensTheConnectionTopic) {
    auto main = makeMainWindow();
    ASSERT_NE(main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4)), nullptr);
    // Stays -1 if the hook never runs, which the check at the end would then catch.
    int shownContext = -1;
    onDialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        // Keyboard focus needs a visible, active window, so the hook shows and activates the
        // dialog before setting the focus.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // The key as a user presses it: on a field of the dialog, which has no topic itself.
        QComboBox* field = dialog.findChild<QComboBox*>();
        EXPECT_NE(field, nullptr);
        // Falls back to the dialog itself, because the failed EXPECT above does not leave the
        // lambda and a null target would crash.
        QWidget* target = field ? static_cast<QWidget*>(field) : &dialog;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F1);
        shownContext = main->helpViewer()->shownContext();
        return int(QDialog::Rejected);
    });
    main->connectionSettingsAction->trigger();
    clearDialogHook();
    // The same topic number as the navigation bar has in the F1 test above.
    EXPECT_EQ(shownContext, 9);
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('\n').toStdString();
}

// Qt appends an application display name to the caption of every window; the program sets
// none, so the dialogs show exactly their captions.
TEST_F(ServiceTest, DialogCaptionsGetNothingAppended) {
    GuiApplication::setUp();
    // With no display name set, Qt returns the application name instead, so equality shows that
    // none was set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
    EXPECT_NE(QGuiApplication::applicationDisplayName(), AppInfo::title());
    auto main = makeMainWindow();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Torvane ") + AppInfo::version());
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    // A maximised schema window shows its path in the frame's caption, as MDI frames do, and
    // nothing else is appended.
    EXPECT_EQ(main->windowTitle(),
              QStringLiteral("Torvane %1 - [%2]").arg(AppInfo::version(), form->path()));
    QStringList captions;
    // Takes the base class, so one hook serves all three dialogs; rejecting them lets each command
    // end without applying anything.
    DialogRunner::setHook([&captions](QDialog& dialog) {
        captions << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    main->showAccessDialogAction->trigger();
    main->editSchemaParamsAction->trigger();
    main->connectionSettingsAction->trigger();
    // The hook holds a reference to the local list, so it must be gone before the test returns.
    DialogRunner::setHook({});
    // The captions come in the order in which the actions were triggered.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Авторизация"), QStringLiteral("Параметры схемы"),
                           QStringLiteral("Настройки соединения")}));
}

} // namespace

// A "\r\n" pair becomes one line feed, not two, a lone "\r" becomes a line feed too, and text
// without either stays as it is.
TEST(MessageBoxText, CarriageReturnsBreakLinesOnScreen) {
    EXPECT_EQ(MessageBoxSink::screenText("Номер ошибки : 2\r\nНеверно задан адрес параметра"),
              "Номер ошибки : 2\nНеверно задан адрес параметра");
    EXPECT_EQ(MessageBoxSink::screenText("a\rb\rResult Error = 16"), "a\nb\nResult Error = 16");
    EXPECT_EQ(MessageBoxSink::screenText("plain"), "plain");
}
