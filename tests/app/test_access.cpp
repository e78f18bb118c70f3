// Access levels: the "Авторизация" dialog, the status texts, applying a level to the schema
// windows, and what each level may edit.
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "gui/windows/access_levels.h"
#include "gui/windows/direct_address_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/windows/password_dialog.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "link/drive_link.h"
#include "link/request_engine.h"
#include "params/parameter_row.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

// The delivered passwords of a fresh installation.
const QString userPassword = QStringLiteral("123");
const QString setupPassword = QStringLiteral("456");
// This one is entered under the Setup choice, where it grants Hidden; the User choice refuses it.
const QString hiddenPassword = QStringLiteral("torq");

// Shares login(), which plays the user's part in the modal dialog, so a test can state the choice
// and password in one call.
class AccessTest : public AppTest {
protected:
    // Runs "Доступ" with the choice and password; returns whether the dialog was accepted.
    // A refused password is followed by cancelling the dialog.
    bool login(MainWindow& main, AccessLevel choice, const QString& password) {
        // Set inside the hook and read after trigger() returns. A dialog that does not open leaves
        // it false, which the tests then see as a refusal.
        bool accepted = false;
        onDialog<PasswordDialog>([&](PasswordDialog& d) {
            EXPECT_EQ(d.levelChoice()->currentIndex(), int(AccessLevel::Setup)); // as it opens
            EXPECT_TRUE(d.passwordField()->text().isEmpty());
            // The combo box index is the numeric value of AccessLevel, so its entries have to keep
            // the order of the enum.
            d.levelChoice()->setCurrentIndex(static_cast<int>(choice));
            d.passwordField()->setText(password);
            d.confirmButton()->click();
            // A refused password leaves the result at something other than Accepted, and that is
            // how the two outcomes are told apart.
            accepted = d.result() == QDialog::Accepted;
            if (!accepted) {
                // The refused text is wiped, so a second attempt starts from an empty field
                // instead of being appended to the wrong one.
                EXPECT_TRUE(d.passwordField()->text().isEmpty());
                // A refusal does not end the dialog by itself; without this step it would still be
                // waiting for input.
                d.reject();
            }
            return d.result();
        });
        main.showAccessDialogAction->trigger();
        // The hook's lambda refers to locals and parameters of this call. Left installed, it would
        // hold dangling references once login() returns.
        clearDialogHook();
        return accepted;
    }
};

// Walks through choice and password pairs and checks everything the outcome touches: the level,
// the status text, the direct address command and the messages.
TEST_F(AccessTest, PasswordsGrantTheirLevelsAndStatusTexts) {
    struct Case {
        AccessLevel choice;
        QString password;
        bool accepted;
        // The level expected afterwards, which can differ from the choice: Setup with the hidden
        // password ends at Hidden.
        AccessLevel level;
        QString status;
    };
    // Basic is accepted with whatever text is typed. Refused cases leave the status empty, because
    // the check below then expects the text of the basic level.
    const Case cases[] = {
        {AccessLevel::Basic, QStringLiteral("anything"), true, AccessLevel::Basic,
         QStringLiteral("Уровень доступа: базовый")},
        {AccessLevel::User, userPassword, true, AccessLevel::User,
         QStringLiteral("Уровень доступа: пользователь")},
        {AccessLevel::Setup, setupPassword, true, AccessLevel::Setup,
         QStringLiteral("Уровень доступа: наладчик")},
        {AccessLevel::Setup, hiddenPassword, true, AccessLevel::Hidden,
         QStringLiteral("Access rights: Developer")},
        // Letter case counts; the hidden password is no user password.
        {AccessLevel::Setup, QStringLiteral("TORQ"), false, AccessLevel::Basic, QString()},
        {AccessLevel::User, hiddenPassword, false, AccessLevel::Basic, QString()},
        {AccessLevel::User, setupPassword, false, AccessLevel::Basic, QString()},
    };
    for (const Case& c : cases) {
        // Each case gets its own main window, so a level granted by the previous case cannot hide
        // a refusal. It also makes Basic the right expectation after a refusal.
        auto main = makeMainWindow();
        recorder.clear();
        EXPECT_EQ(login(*main, c.choice, c.password), c.accepted) << c.password.toStdString();
        EXPECT_EQ(main->accessLevel(), c.level);
        EXPECT_EQ(main->statusPanels()->text(2),
                  c.accepted ? c.status : QStringLiteral("Уровень доступа: базовый"));
        // Visibility is compared in both directions: the command has to appear at Hidden and stay
        // away at the other levels.
        EXPECT_EQ(main->showDirectAddressAction->isVisible(), c.level == AccessLevel::Hidden);
        if (!c.accepted) {
            // The message follows the choice, not the password: the hidden password typed under
            // User gives the user message. Comparing the whole list also proves that just one
            // message appeared.
            EXPECT_EQ(recorder.texts(),
                      QStringList{c.choice == AccessLevel::User
                                      ? QStringLiteral("Введен неверный пароль пользователя!")
                                      : QStringLiteral("Введен неверный пароль наладчика!")});
        } else {
            EXPECT_TRUE(recorder.texts().isEmpty());
        }
    }
}

// Starts from User because a fresh window is at Basic; from there, a refusal that wrongly reset
// the level would go unnoticed.
TEST_F(AccessTest, AWrongPasswordThenCancelKeepsThePreviousLevel) {
    auto main = makeMainWindow();
    ASSERT_TRUE(login(*main, AccessLevel::User, userPassword));
    EXPECT_FALSE(login(*main, AccessLevel::Setup, QStringLiteral("000")));
    EXPECT_EQ(main->accessLevel(), AccessLevel::User);
    EXPECT_EQ(main->statusPanels()->text(2), QStringLiteral("Уровень доступа: пользователь"));
}

// Works the dialog directly instead of through login(), which would cancel it after the first
// refusal.
TEST_F(AccessTest, AWrongPasswordCanBeCorrectedInTheSameDialog) {
    auto main = makeMainWindow();
    onDialog<PasswordDialog>([](PasswordDialog& d) {
        d.passwordField()->setText(QStringLiteral("999"));
        d.confirm();
        // The first confirm() must not accept, otherwise the corrected password below would prove
        // nothing.
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        d.passwordField()->setText(setupPassword);
        d.confirm();
        return d.result();
    });
    main->showAccessDialogAction->trigger();
    EXPECT_EQ(main->accessLevel(), AccessLevel::Setup);
}

// One parameter for each kind of right is watched in a single open window while the level rises.
TEST_F(AccessTest, EditingRightsFollowTheLevel) {
    auto main = makeMainWindow();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    SchemaEditor* editor = form->editor();
    ASSERT_NE(editor, nullptr);

    struct Expect {
        AccessLevel level;
        // These are the expected isReadOnly() results, so false means that the level may edit. At
        // User the row is false, true, true: just UserParam is open.
        bool user111, setup112, fixed10000;
    };
    const Expect table[] = {
        {AccessLevel::Basic, true, true, true},
        {AccessLevel::User, false, true, true},
        {AccessLevel::Setup, false, false, true},
        {AccessLevel::Hidden, false, false, true},
    };
    // The levels rise on the same window, so each step has to unlock rows that are already loaded.
    // The last one, Hidden, stays in force for the window opened below.
    for (const Expect& e : table) {
        main->applyAccessLevel(e.level);
        EXPECT_EQ(form->accessLevel(), e.level);
        EXPECT_EQ(editor->isReadOnly(QStringLiteral("UserParam")), e.user111) << int(e.level);
        EXPECT_EQ(editor->isReadOnly(QStringLiteral("SetupParam")), e.setup112) << int(e.level);
        EXPECT_EQ(editor->isReadOnly(QStringLiteral("FixedParam")), e.fixed10000) << int(e.level);
    }

    // A window opened later takes the current level when it loads.
    SchemaWindow* later = main->openSchema(folder.writeSchema(QStringLiteral("b.xml"), 1, 1));
    // No applyAccessLevel() follows the opening, so the level seen here can only come from the
    // opening itself.
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->accessLevel(), AccessLevel::Hidden);
    EXPECT_FALSE(later->editor()->isReadOnly(QStringLiteral("SetupParam")));
}

// A double-click on a value the level keeps locked opens no editor and says in the status bar
// which level may change it; a level that may opens the editor.
TEST_F(AccessTest, ALockedValueSaysWhichLevelMayChangeIt) {
    auto main = makeMainWindow();
    main->show();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    form->setCurrentPage(SchemaWindow::ParamsPage);
    ParamTree* tree = EditorViews::of(form->editor())->tree(TreeKind::Main);
    const auto doubleClick = [&](const QString& name) {
        ParameterRow* row = form->editor()->findRow(TreeKind::Main, name);
        EXPECT_NE(row, nullptr) << name.toStdString();
        if (!row)
            return false;
        for (ParameterRow* p = row->parent(); p; p = p->parent())
            tree->setRowExpanded(p, true);
        tree->scrollTo(tree->cellIndex(row, clnValue));
        main->statusBar()->clearMessage();
        QApplication::processEvents();
        const QPoint at = tree->rowRect(row, clnValue).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const bool opened = tree->indexWidget(tree->cellIndex(row, clnValue)) != nullptr;
        if (opened)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return opened;
    };
    struct Case {
        AccessLevel level;
        const char* name;
        const char* told; // nullptr: the editor opens, nothing is told
    } cases[] = {
        {AccessLevel::Basic, "UserParam",
         "Параметр «Параметр пользователя» можно изменить с уровнем доступа «Пользователь» "
         "(меню «Доступ»)"},
        {AccessLevel::Basic, "SetupParam",
         "Параметр «Параметр наладчика» можно изменить с уровнем доступа «Наладчик» (меню "
         "«Доступ»)"},
        {AccessLevel::User, "SetupParam",
         "Параметр «Параметр наладчика» можно изменить с уровнем доступа «Наладчик» (меню "
         "«Доступ»)"},
        {AccessLevel::Hidden, "FixedParam", "Параметр «Заводской номер» только для чтения"},
        {AccessLevel::User, "UserParam", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->applyAccessLevel(c.level);
        const bool opened = doubleClick(QString::fromLatin1(c.name));
        EXPECT_EQ(opened, c.told == nullptr);
        EXPECT_EQ(main->statusBar()->currentMessage(),
                  c.told ? QString::fromUtf8(c.told) : QString());
    }
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

// Counts the accessApplied signals of one window to see which repeated calls do work and which are
// skipped.
TEST_F(AccessTest, ARaisedLevelIsAppliedOnceAndTheBasicLevelAlways) {
    auto main = makeMainWindow();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    QSignalSpy applied(form, &SchemaWindow::accessApplied);

    main->applyAccessLevel(AccessLevel::Setup);
    main->applyAccessLevel(AccessLevel::Setup);
    // The second Setup changes nothing and is skipped, leaving one signal from two calls.
    EXPECT_EQ(applied.count(), 1);
    main->applyAccessLevel(AccessLevel::Basic);
    main->applyAccessLevel(AccessLevel::Basic);
    // Both Basic calls are carried out, although the second repeats the level: 1 + 2 = 3.
    EXPECT_EQ(applied.count(), 3);

    // Applying a level brings the actions back to the link's command state; a raised level
    // gives nothing to a window that is not connected (a connected one: the drive session).
    form->transmitEditedAction->setEnabled(true);
    // The level is already Basic, so this works only because Basic is applied again each time.
    // Skipping the repeat would leave the action wrongly enabled.
    main->applyAccessLevel(AccessLevel::Basic);
    EXPECT_FALSE(form->transmitEditedAction->isEnabled());
    main->applyAccessLevel(AccessLevel::User);
    EXPECT_FALSE(form->transmitAllAction->isEnabled());
    EXPECT_FALSE(form->resetSettingsAction->isEnabled());
    EXPECT_FALSE(form->startAutoSetupAction->isEnabled());
}

TEST_F(AccessTest, HiddenLevelShowsTheDirectAddressCommand) {
    auto main = makeMainWindow();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(main->showDirectAddressAction->isVisible());
    ASSERT_TRUE(login(*main, AccessLevel::Setup, hiddenPassword));
    EXPECT_TRUE(main->showDirectAddressAction->isVisible());
    EXPECT_EQ(main->showDirectAddressAction->text(), QStringLiteral("Прямая установка адреса"));
    // Enabled only while the window is connected.
    EXPECT_FALSE(main->showDirectAddressAction->isEnabled());
    form->link()->engine()->setOnline(true); // as the identification sets it
    EXPECT_TRUE(main->showDirectAddressAction->isEnabled());
    EXPECT_FALSE(main->connectionSettingsAction->isEnabled());
    EXPECT_EQ(main->statusPanels()->text(0), QStringLiteral("ONLINE"));
    ASSERT_TRUE(login(*main, AccessLevel::Setup, setupPassword));
    EXPECT_FALSE(main->showDirectAddressAction->isVisible());
}

// The dialog stays open through the whole test, while the engine it writes to changes with the
// active window.
TEST_F(AccessTest, DirectAddressDialogFollowsTheActiveWindowAndForgetsAClosedOne) {
    auto main = makeMainWindow();
    SchemaWindow* first = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    SchemaWindow* second = main->openSchema(folder.writeSchema(QStringLiteral("b.xml"), 2, 4));
    ASSERT_TRUE(first && second);
    main->mdiArea()->setActiveSubWindow(first->subWindow());
    main->showDirectAddress(first);
    DirectAddressDialog* dialog = main->directAddressDialog();
    EXPECT_EQ(dialog->engine(), first->link()->engine());
    main->mdiArea()->setActiveSubWindow(second->subWindow());
    EXPECT_EQ(dialog->engine(), second->link()->engine()) << "writes went to the other window";
    // The window is marked unmodified because the test needs the close() below to succeed.
    second->setModified(false);
    ASSERT_TRUE(second->subWindow()->close());
    // Deferred deletions wait for an event loop, which a test body does not run. Delivering them
    // here makes the second window really go, so a pointer kept to it would show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(dialog->engine(), nullptr) << "the remaining window is active again";
    EXPECT_EQ(dialog->engine(), first->link()->engine());
    dialog->close();
}

} // namespace
