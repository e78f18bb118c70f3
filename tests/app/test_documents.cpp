// New, Open, recent files, Save, Save As and closing schema windows.
#include "core/schema_document.h"
#include "gui/windows/main_window.h"
#include "gui/windows/recent_files.h"
#include "gui/windows/schema_params_dialog.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "params/schema_editor.h"
#include "params/tree_columns.h"
#include "support/app_fixture.h"

#include "params/parameter_row.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <functional>

namespace {

// Drives the main window through the life of schema documents and checks what the user sees, what
// reaches the disk and what the recent-files list holds. Tests queue answers in recorder.answers,
// files.openAnswers or files.saveAnswers before the call that asks, then compare the recorded
// messages. The parameters dialog is answered by a callback that onDialog installs before the call
// opening it; createNew and preselection wrap that pattern. Closed windows are deleted later, so
// tests that close one call flushDeletes before counting what is left.
class DocumentsTest : public AppTest {
protected:
    // Runs New; the dialog gets the name, type position and power-size position given (-1
    // keeps the preselection) and is confirmed.
    SchemaWindow* createNew(MainWindow& main, const QString& name, int typeIndex = -1,
                            int powerIndex = -1) {
        // The callback is installed before newSchema(), because the dialog is answered from inside
        // that call.
        onDialog<SchemaParamsDialog>([=](SchemaParamsDialog& d) {
            d.setName(name);
            // The type goes first because the list of power sizes follows it: a position set
            // earlier would be counted in the old type's list and could be lost when the type
            // changes.
            if (typeIndex >= 0)
                d.setTypeIndex(typeIndex);
            if (powerIndex >= 0)
                d.setPowerIndex(powerIndex);
            d.confirm();
            // confirm() may refuse the name, so the dialog's own result is passed on and not a
            // fixed Accepted; a refused dialog still reports Rejected.
            return d.result();
        });
        SchemaWindow* form = main.newSchema();
        // A hook left in place would answer the test's next dialog with this name and these
        // positions.
        clearDialogHook();
        return form;
    }

    // The preselection New shows, read from the dialog and then cancelled.
    struct Preselection {
        // The -1 defaults stay if no dialog appears, so a comparison with a real position then
        // fails.
        int typeIndex = -1;
        int powerIndex = -1;
        QStringList powerEntries;
        QString name;
    };
    Preselection preselection(MainWindow& main) {
        Preselection seen;
        // The values are copied out while the dialog is alive. Capturing by reference holds
        // because newSchema() runs the callback before it returns, within the life of seen.
        onDialog<SchemaParamsDialog>([&seen](SchemaParamsDialog& d) {
            seen = {d.typeIndex(), d.powerIndex(), d.powerEntries(), d.name()};
            return int(QDialog::Rejected);
        });
        // Cancelling must yield no window, so reading the preselection adds no schema to those the
        // calling test works with.
        EXPECT_EQ(main.newSchema(), nullptr);
        clearDialogHook();
        return seen;
    }

    // Deletes requested with deleteLater() wait for an event loop, and none runs in a test body. A
    // null receiver delivers the pending ones of all objects.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(DocumentsTest, NewPreselectsDefaultsThenTheActiveWindowsTypeAndSize) {
    auto main = makeMainWindow();
    // First run: nothing remembered, no window.
    Preselection first = preselection(*main);
    EXPECT_EQ(first.typeIndex, 0);
    // Positions count from zero, so 3 is the fourth size, 32 А.
    EXPECT_EQ(first.powerIndex, 3);
    EXPECT_EQ(first.name, QStringLiteral("Новая схема 1"));

    // A VSC schema of power size 2 is active: its type and the second of eight entries.
    ASSERT_NE(main->openSchema(folder.writeSchema(QStringLiteral("vsc.xml"), 3, 2)), nullptr);
    Preselection fromWindow = preselection(*main);
    // The schema counts type and size from one and the dialog from zero: type 3 and size 2 in the
    // file become positions 2 and 1.
    EXPECT_EQ(fromWindow.typeIndex, 2);
    EXPECT_EQ(fromWindow.powerIndex, 1);
    EXPECT_EQ(fromWindow.powerEntries.size(), 8);
    EXPECT_EQ(fromWindow.powerEntries.value(1), QStringLiteral("10 А"));
}

// Type and size fall back separately. The settings count from one and the expected positions from
// zero, so {4, 6} gives 3 and 5 unchanged, while {7, 2} loses only its type: the size still gives
// position 1.
TEST_F(DocumentsTest, NewFallsBackWhenRememberedValuesAreOutOfRange) {
    struct Case {
        int type, size;
        int expectedType, expectedPower;
    };
    const Case cases[] = {
        {3, 9, 2, 0},  // VSC has eight sizes: the ninth falls back to the first entry
        {7, 2, 0, 1},  // unknown type: SIO
        {2, 12, 1, 3}, // size beyond every list: the default fourth
        {0, 0, 0, 3},  // nothing remembered
        {4, 6, 3, 5},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends the life of the QSettings object before the main window is
            // built; its destructor writes the values to the INI file, where the window can find
            // them.
            QSettings settings(folder.settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("TMainForm/LastSchemaType"), c.type);
            settings.setValue(QStringLiteral("TMainForm/LastSchemaPowerSize"), c.size);
        }
        // Each case gets its own main window, so that it starts from the settings just written and
        // has no active schema whose type and size would take precedence.
        auto main = makeMainWindow();
        Preselection seen = preselection(*main);
        // The streamed pair names the failing row, which the line number alone would not tell
        // inside the loop.
        EXPECT_EQ(seen.typeIndex, c.expectedType) << c.type << "/" << c.size;
        EXPECT_EQ(seen.powerIndex, c.expectedPower) << c.type << "/" << c.size;
    }
}

TEST_F(DocumentsTest, NewSchemaLandsInDataFilesUnderItsName) {
    auto main = makeMainWindow();
    // Positions 1 and 3 of the dialog become type Vic and power size 4 in the schema, since the
    // schema counts from one.
    SchemaWindow* form = createNew(*main, QStringLiteral("Моя схема"), 1, 3); // VIC, 32 А
    ASSERT_NE(form, nullptr);
    const QString expected = folder.dataFile(QStringLiteral("Моя схема.xml"));
    EXPECT_EQ(form->path(), expected);
    EXPECT_EQ(form->windowTitle(), expected);
    // The stored name is the file name with its suffix, not the bare text typed into the dialog.
    EXPECT_EQ(form->schemaValue(QStringLiteral("Name")), QStringLiteral("Моя схема.xml"));
    // A new schema counts as modified from the start, which is why closing it unsaved raises the
    // question tested further down.
    EXPECT_TRUE(form->isModified());
    EXPECT_FALSE(QFileInfo::exists(expected)); // nothing on disk before saving
    EXPECT_EQ(form->schemaType(), SchemaType::Vic);
    EXPECT_EQ(form->powerSize(), 4);
    // The power-size limits of VIC 32 А reached every parameter set.
    for (int set = 1; set <= 4; ++set) {
        // The set number ends the element name, so the loop visits Isnom1 to Isnom4. A limit
        // applied to the active set alone would fail at the second pass.
        const QString name = QStringLiteral("Isnom%1").arg(set);
        // The arguments of isnomMax count from one like the schema file: 2 is VIC and 4 is 32 А.
        EXPECT_EQ(form->document().element(name).attribute(QStringLiteral("Max")),
                  QString::number(TestProgramFolder::isnomMax(2, 4)));
    }
    EXPECT_EQ(main->statusPanels()->text(3), QStringLiteral("Тип схемы: VIC-32 А"));
    EXPECT_EQ(main->statusPanels()->text(4), QStringLiteral("Активный набор параметров: 1"));
    // The date depends on the moment of the run, so only its presence is checked.
    EXPECT_FALSE(form->schemaValue(QStringLiteral("CreateDate")).isEmpty());

    // No answer is queued for the file chooser: the path derived from the name is enough for Save.
    ASSERT_TRUE(main->save());
    EXPECT_FALSE(form->isModified());
    // A separate document reads the file back, so the check covers what is on disk and not what
    // the window holds in memory.
    SchemaDocument saved;
    ASSERT_TRUE(saved.load(expected));
    EXPECT_EQ(saved.value(QStringLiteral("Name")), QStringLiteral("Моя схема.xml"));
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of reading out of bounds.
    EXPECT_EQ(main->recentFiles().list().value(0), expected);

    // The next default name counts the schemas made so far.
    onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
        // The number is 2 although nothing here is called "Новая схема 1": the schema made above
        // counts even though it was given another name.
        EXPECT_EQ(d.name(), QStringLiteral("Новая схема 2"));
        return int(QDialog::Rejected);
    });
    main->newSchema();
}

TEST_F(DocumentsTest, NewRefusesAnEmptyNameAndKeepsTheDialogOpen) {
    auto main = makeMainWindow();
    int attempts = 0;
    // One callback plays both attempts, because a refused confirm() leaves the same dialog usable
    // for a second name.
    onDialog<SchemaParamsDialog>([&attempts](SchemaParamsDialog& d) {
        d.setName(QString());
        d.confirm();
        EXPECT_EQ(d.result(), int(QDialog::Rejected)); // still open
        ++attempts;
        d.setName(QStringLiteral("Вторая"));
        d.confirm();
        return d.result();
    });
    SchemaWindow* form = main->newSchema();
    ASSERT_NE(form, nullptr);
    // A count of one shows that both names went through a single dialog; a dialog closed and shown
    // again would run the callback twice.
    EXPECT_EQ(attempts, 1);
    // Exactly one message: the empty name is refused with it and the second name passes silently.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Введите имя файла схемы.")});
    EXPECT_TRUE(form->path().endsWith(QStringLiteral("Вторая.xml")));
}

TEST_F(DocumentsTest, DialogPowerSizeListFollowsTheType) {
    SchemaParamsDialog dialog;
    dialog.setTypeIndex(0);
    dialog.setPowerIndex(8); // 160 А
    dialog.setTypeIndex(2);  // VSC: no 160 А
    EXPECT_EQ(dialog.powerEntries().size(), 8);
    EXPECT_EQ(dialog.powerEntries().constFirst(), QStringLiteral("5 А"));
    EXPECT_EQ(dialog.powerEntries().constLast(), QStringLiteral("100 А"));
    EXPECT_EQ(dialog.powerText(), QStringLiteral("5 А"));
    dialog.setTypeIndex(1);
    dialog.setPowerIndex(3); // 32 А
    dialog.setTypeIndex(2);
    EXPECT_EQ(dialog.powerText(), QStringLiteral("32 А"));
}

TEST_F(DocumentsTest, OpeningXmlAddsToRecentFilesAndTemplatesDoNot) {
    auto main = makeMainWindow();
    const QString xml = folder.writeSchema(QStringLiteral("a.xml"), 2, 4);
    const QString stp = folder.writeSchema(QStringLiteral("b.stp"), 2, 4);
    // The chooser's answer is queued before openFile(), which takes it in place of a user's
    // choice.
    files.openAnswers << xml;
    SchemaWindow* opened = main->openFile();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(files.openRequests.size(), 1);
    // Compared as QDir, so that a trailing separator does not make the same folder look different.
    EXPECT_EQ(QDir(files.openRequests[0].folder), QDir(folder.dataFile(QString())));
    EXPECT_EQ(files.openRequests[0].filters, QStringList{QStringLiteral("Схемы Torvane (*.xml)")});
    EXPECT_EQ(opened->windowTitle(), xml);
    EXPECT_FALSE(opened->isModified());
    EXPECT_EQ(main->recentFiles().list(), QStringList{xml});

    // The template does open in a window; what it must not do is enter the list, which still holds
    // the XML file alone.
    ASSERT_NE(main->openSchema(stp), nullptr);
    EXPECT_EQ(main->recentFiles().list(), QStringList{xml});
    // The panel follows the template's window, now the active one: type 2 and size 4 read as
    // VIC-32 А.
    EXPECT_EQ(main->statusPanels()->text(3), QStringLiteral("Тип схемы: VIC-32 А"));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(DocumentsTest, AFileThatDoesNotLoadLeavesNoWindowAndSaysSo) {
    auto main = makeMainWindow();
    const QString broken = folder.dataFile(QStringLiteral("broken.xml"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text stops inside an element, so the file exists and can be read but is not well-formed
    // XML.
    file.write("<Schema><Body><Name>x");
    // Closing flushes the buffered bytes; without it the load could meet an empty file.
    file.close();
    EXPECT_EQ(main->openSchema(broken), nullptr);
    EXPECT_EQ(recorder.texts(),
              QStringList{QStringLiteral("Ошибка загрузки схемы из файла \"%1\" !").arg(broken)});
    EXPECT_TRUE(main->schemaWindows().isEmpty());
    // The MDI area is checked besides the window list, since a subwindow added before the load
    // failed could remain there without being listed.
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_F(DocumentsTest, RecentFilesKeepFiveNewestFirstIgnoringCase) {
    RecentFiles recent;
    for (const char* p : {"/d/1.xml", "/d/2.xml", "/d/3.xml", "/d/4.xml", "/d/5.xml"})
        recent.add(QString::fromLatin1(p));
    // The spelling added last replaces the old one, and as /d/3.xml leaves its place the list
    // stays at five.
    recent.add(QStringLiteral("/D/3.XML")); // already there: moves to the top
    EXPECT_EQ(recent.list(),
              (QStringList{"/D/3.XML", "/d/5.xml", "/d/4.xml", "/d/2.xml", "/d/1.xml"}));
    // The entry that goes is /d/1.xml, at the bottom since the moves above.
    recent.add(QStringLiteral("/d/6.xml")); // sixth distinct file: the oldest goes
    EXPECT_EQ(recent.list(),
              (QStringList{"/d/6.xml", "/D/3.XML", "/d/5.xml", "/d/4.xml", "/d/2.xml"}));

    // A list restored from the settings keeps its order and its limit.
    RecentFiles restored;
    // Here the first spelling wins: /A is dropped as a repeat of /a. Six distinct entries remain,
    // and the limit of five then cuts /f.
    restored.setList({"/a", "/b", "/A", "/c", "/d", "/e", "/f"});
    EXPECT_EQ(restored.list(), (QStringList{"/a", "/b", "/c", "/d", "/e"}));
}

TEST_F(DocumentsTest, DeletedRecentFileShowsTheOpenBoxAndStaysListed) {
    auto main = makeMainWindow();
    const QString path = folder.writeSchema(QStringLiteral("gone.xml"), 1, 1);
    main->addRecentFile(path);
    // The file has to exist when it is listed and be gone when it is opened, hence the removal
    // between the two calls.
    QFile::remove(path);
    EXPECT_EQ(main->openRecentFile(path), nullptr);
    ASSERT_EQ(recorder.entries.size(), 1);
    EXPECT_EQ(recorder.entries[0].kind, MessageSink::Kind::Error);
    EXPECT_EQ(recorder.entries[0].title, QStringLiteral("Open"));
    // The break is \n followed by \r and the comparison is exact, so the usual order would fail
    // here.
    EXPECT_EQ(recorder.entries[0].text, path + QStringLiteral("\n\rFile not found."));
    // The failed open does not drop the entry.
    EXPECT_EQ(main->recentFiles().list(), QStringList{path});
    EXPECT_TRUE(main->schemaWindows().isEmpty());
}

TEST_F(DocumentsTest, SaveAndSaveAsToAnUnwritablePlaceKeepTheSchemaModified) {
    auto main = makeMainWindow();
    SchemaWindow* form = createNew(*main, QStringLiteral("x"));
    ASSERT_NE(form, nullptr);
    const QString nowhere = folder.dataFile(QStringLiteral("no such folder/x.xml"));

    // The parent folder does not exist, so the write fails whatever rights the tests run with.
    form->setSchemaFileName(nowhere);
    EXPECT_FALSE(main->save());
    EXPECT_TRUE(form->isModified());

    // The same path now comes from the file chooser, to take the failure through Save As as well.
    files.saveAnswers << nowhere;
    EXPECT_FALSE(main->saveAs());
    EXPECT_TRUE(form->isModified());
    const QString message = QStringLiteral("Ошибка сохранения схемы в файл \"%1\" !").arg(nowhere);
    // Each of the two attempts reports once, with the same text.
    EXPECT_EQ(recorder.texts(), (QStringList{message, message}));
    EXPECT_TRUE(main->recentFiles().isEmpty());

    // Save As somewhere good: caption, recent files, flag.
    const QString good = folder.dataFile(QStringLiteral("good.xml"));
    files.saveAnswers << good;
    ASSERT_TRUE(main->saveAs());
    EXPECT_FALSE(form->isModified());
    EXPECT_EQ(form->windowTitle(), good);
    EXPECT_EQ(main->recentFiles().list().value(0), good);
    // The earlier failed Save As also left a request, so the last one is the one examined.
    const FileDialogs::Request& request = files.saveRequests.last();
    // The overwrite question comes through the message sink, not from the file chooser.
    EXPECT_FALSE(request.confirmOverwrite);
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("xml"));
    EXPECT_EQ(request.filters,
              (QStringList{QStringLiteral("xml (*.xml)"), QStringLiteral("все файлы (*.*)")}));
}

TEST_F(DocumentsTest, NewSkipsNamesThatFilesAndOpenWindowsHave) {
    // A file saved in an earlier run has the first name.
    folder.writeSchema(QStringLiteral("Новая схема 1.xml"), 1, 4);
    auto main = makeMainWindow();
    // Number 1 is taken by a file that no window has open, so the search has to look into the data
    // folder.
    EXPECT_EQ(preselection(*main).name, QStringLiteral("Новая схема 2"));

    // The preselected name taken as it is: an open window now has it.
    onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
        // No name is set: the dialog is confirmed with the one it proposes.
        d.confirm();
        return d.result();
    });
    SchemaWindow* form = main->newSchema();
    clearDialogHook();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->path(), folder.dataFile(QStringLiteral("Новая схема 2.xml")));
    // Number 2 exists only as an unsaved window and has no file yet, so looking at the disk alone
    // would propose it again.
    EXPECT_EQ(preselection(*main).name, QStringLiteral("Новая схема 3"));

    // The new schema is still unsaved; answers are ready for questions raised while the main
    // window is taken down.
    recorder.answers = {MessageSink::No, MessageSink::No};
}

// Save, Save As and a new name in "Параметры схемы" never replace a schema file that the
// window did not load without asking; its own file it saves without a question.
TEST_F(DocumentsTest, ReplacingAnotherSchemasFileIsAskedFirst) {
    auto main = makeMainWindow();
    const QString other = folder.writeSchema(QStringLiteral("Моя схема.xml"), 1, 4);
    const QByteArray original = [&] {
        QFile f(other);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The file is read anew at each call, so the same lambda serves before and after a save.
    const auto contents = [&other] {
        QFile f(other);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The wording is pinned to a literal once; the later checks can then build the expected text
    // with replaceQuestion().
    const QString question = SchemaWindow::replaceQuestion(other);
    EXPECT_EQ(question, QStringLiteral("Файл \"%1\" уже существует. Заменить его?")
                            .arg(QDir::toNativeSeparators(other)));

    // Save of a new schema whose name a file has: "No" keeps the file and the changes.
    SchemaWindow* fresh = createNew(*main, QStringLiteral("Моя схема"), 1, 3);
    ASSERT_NE(fresh, nullptr);
    // Clearing before each step lets the following comparison of texts() cover that step alone.
    recorder.clear();
    recorder.answers = {MessageSink::No};
    EXPECT_FALSE(main->save());
    EXPECT_EQ(recorder.texts(), QStringList{question});
    EXPECT_EQ(recorder.entries.value(0).kind, MessageSink::Kind::Question);
    EXPECT_EQ(contents(), original);
    EXPECT_TRUE(fresh->isModified());
    // "Yes" replaces it; from then on it is this window's file and is saved unasked.
    recorder.clear();
    recorder.answers = {MessageSink::Yes};
    EXPECT_TRUE(main->save());
    // The file held a schema of type 1 and now holds the VIC one, so the bytes must differ.
    EXPECT_NE(contents(), original);
    EXPECT_EQ(recorder.texts(), QStringList{question});
    recorder.clear();
    // Marked as modified again so that there is something to save; the missing question then shows
    // that the file belongs to this window, not that the document was unchanged.
    fresh->setModified(true);
    EXPECT_TRUE(main->save());
    EXPECT_TRUE(recorder.texts().isEmpty());

    // Save As onto an existing file asks (the file chooser does not), "No" writes nothing.
    const QString third = folder.writeSchema(QStringLiteral("third.xml"), 2, 4);
    const QByteArray thirdBefore = [&] {
        QFile f(third);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    files.saveAnswers << third;
    recorder.answers = {MessageSink::No};
    EXPECT_FALSE(main->saveAs());
    EXPECT_EQ(recorder.texts(), QStringList{SchemaWindow::replaceQuestion(third)});
    QFile thirdFile(third);
    ASSERT_TRUE(thirdFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(thirdFile.readAll(), thirdBefore);
    // A refused Save As leaves the window bound to the file it had before.
    EXPECT_EQ(fresh->path(), other);

    // A renamed schema: the name of another file asks; "No" keeps the dialog open for
    // another name.
    recorder.clear();
    // One answer is enough: only third.xml exists, and fourth.xml is free and raises no question.
    recorder.answers = {MessageSink::No};
    int confirmations = 0;
    onDialog<SchemaParamsDialog>([&](SchemaParamsDialog& d) {
        d.setName(QStringLiteral("third.xml"));
        d.confirm();
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        // Counted after the refusal, so a total of one means that the second name was entered in
        // the same dialog.
        ++confirmations;
        d.setName(QStringLiteral("fourth.xml"));
        d.confirm();
        return d.result();
    });
    EXPECT_TRUE(main->editSchemaParams());
    clearDialogHook();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(recorder.texts(), QStringList{SchemaWindow::replaceQuestion(third)});
    // A name typed with its suffix is taken as it is, without a second .xml.
    EXPECT_EQ(fresh->path(), folder.dataFile(QStringLiteral("fourth.xml")));

    // Agreeing at the rename is agreeing once: the save after it does not ask again.
    recorder.clear();
    // With a single Yes queued, a second question at the save would show up as a second entry in
    // texts().
    recorder.answers = {MessageSink::Yes};
    onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
        d.setName(QStringLiteral("third.xml"));
        d.confirm();
        return d.result();
    });
    EXPECT_TRUE(main->editSchemaParams());
    clearDialogHook();
    EXPECT_TRUE(main->save());
    EXPECT_EQ(recorder.texts(), QStringList{SchemaWindow::replaceQuestion(third)});
    SchemaDocument written;
    ASSERT_TRUE(written.load(third));
    // The Name element on disk follows the rename, so the saved file names itself correctly.
    EXPECT_EQ(written.value(QStringLiteral("Name")), QStringLiteral("third.xml"));
    EXPECT_EQ(written.schemaType(), SchemaType::Vic); // the new schema's type, not the old file's

    // A window saves the file it opened without a question.
    SchemaWindow* opened = main->openSchema(folder.writeSchema(QStringLiteral("own.xml"), 1, 2));
    ASSERT_NE(opened, nullptr);
    recorder.clear();
    opened->setModified(true);
    // save() works on the active window, which is the one just opened and not the schema renamed
    // above.
    EXPECT_TRUE(main->save());
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(DocumentsTest, OpeningAFileThatIsOpenActivatesItsWindow) {
    auto main = makeMainWindow();
    const QString a = folder.writeSchema(QStringLiteral("a.xml"), 2, 4);
    SchemaWindow* first = main->openSchema(a);
    SchemaWindow* second = main->openSchema(folder.writeSchema(QStringLiteral("b.xml"), 1, 4));
    ASSERT_TRUE(first && second);
    // The second window must be active at first, otherwise activating the first one could not be
    // observed.
    ASSERT_EQ(main->activeSchemaWindow(), second);
    // Minimized as well, so that activating it has to bring it back to view.
    first->subWindow()->showMinimized();

    const QString dataDir = QFileInfo(a).absolutePath();
    // The link has another name and lies in another folder, so comparing path strings cannot find
    // the open window; the link has to be resolved.
    const QString link = folder.path() + QStringLiteral("link to a.xml");
    ASSERT_TRUE(QFile::link(a, link));
    struct Case {
        const char* how;
        std::function<SchemaWindow*()> open;
    };
    // The openings are stored as functions and run in the loop, each after the second window has
    // been made active again.
    const Case cases[] = {
        {"same path", [&] { return main->openSchema(a); }},
        {"./ in the path", [&] { return main->openSchema(dataDir + QStringLiteral("/./a.xml")); }},
        {"through a link", [&] { return main->openSchema(link); }},
        {"recent files", [&] { return main->openRecentFile(a); }},
        {"open dialog",
         [&] {
             // The answer is queued inside the function, so it is there only for the case that
             // shows the file chooser.
             files.openAnswers << a;
             return main->openFile();
         }},
    };
    for (const Case& c : cases) {
        // Without this reset the first window would still be active from the previous case, and
        // the check of activation would pass by itself.
        main->mdiArea()->setActiveSubWindow(second->subWindow());
        EXPECT_EQ(c.open(), first) << c.how;
        EXPECT_EQ(main->schemaWindows().size(), 2) << c.how;
        EXPECT_EQ(main->activeSchemaWindow(), first) << c.how;
        EXPECT_FALSE(first->subWindow()->isMinimized()) << c.how;
    }
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('\n').toStdString();

    // A new schema that only names a file has not loaded it: the file opens in its own window.
    const QString named = folder.writeSchema(QStringLiteral("named.xml"), 1, 4);
    // This window has the path of named.xml but never read it. Activating it in place of loading
    // would hide the file's real contents from the user.
    SchemaWindow* fresh = createNew(*main, QStringLiteral("named"));
    ASSERT_NE(fresh, nullptr);
    SchemaWindow* opened = main->openSchema(named);
    EXPECT_NE(opened, nullptr);
    EXPECT_NE(opened, fresh);
    recorder.answers = {MessageSink::No, MessageSink::No};
}

TEST_F(DocumentsTest, ClosingAModifiedSchemaAsksAndFollowsTheAnswer) {
    struct Case {
        MessageSink::Button answer;
        bool closes;
        bool written;
    };
    const Case cases[] = {
        {MessageSink::Yes, true, true},
        {MessageSink::No, true, false},
        {MessageSink::Cancel, false, false},
    };
    for (const Case& c : cases) {
        auto main = makeMainWindow();
        // The answer's value makes the name differ in each case, so a file written by one case
        // cannot satisfy or spoil the existence check of another.
        const QString name = QStringLiteral("close%1").arg(int(c.answer));
        SchemaWindow* form = createNew(*main, name);
        ASSERT_NE(form, nullptr);
        recorder.clear();
        recorder.answers = {c.answer};
        // Fetched before closing: once an accepted close has been flushed, form must not be used.
        QMdiSubWindow* window = form->subWindow();
        EXPECT_EQ(window->close(), c.closes);
        flushDeletes();
        EXPECT_EQ(recorder.texts(),
                  QStringList{QStringLiteral("Схема была изменена. Сохранить схему?")});
        EXPECT_EQ(recorder.entries.value(0).kind, MessageSink::Kind::Warning);
        EXPECT_EQ(main->schemaWindows().size(), c.closes ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(folder.dataFile(name + QStringLiteral(".xml"))), c.written);
        if (c.closes) {
            // The last window gone: the schema panels are back to their empty texts.
            EXPECT_EQ(main->statusPanels()->text(0), QStringLiteral("OFFLINE"));
            EXPECT_EQ(main->statusPanels()->text(3), QStringLiteral("Тип схемы: "));
            EXPECT_EQ(main->statusPanels()->text(4), QStringLiteral("Активный набор параметров: "));
        } else {
            // After Cancel the window is still active, and the panel keeps the default type and
            // size of the schema made above.
            EXPECT_EQ(main->statusPanels()->text(3), QStringLiteral("Тип схемы: SIO-32 А"));
        }
        // Only a written file is worth offering again.
        EXPECT_EQ(main->recentFiles().list().size(), c.written ? 1 : 0);
        // The window kept by Cancel is still modified and may ask again when main is destroyed at
        // the end of the pass.
        recorder.answers = {MessageSink::No};
    }
}

TEST_F(DocumentsTest, AFailedSaveWhenClosingKeepsTheWindow) {
    auto main = makeMainWindow();
    SchemaWindow* form = createNew(*main, QStringLiteral("y"));
    ASSERT_NE(form, nullptr);
    // The folder is missing, so the save chosen by Yes cannot succeed.
    form->setSchemaFileName(folder.dataFile(QStringLiteral("missing dir/y.xml")));
    recorder.answers = {MessageSink::Yes};
    // A failed save refuses the close, since going on would throw away the changes the user asked
    // to keep.
    EXPECT_FALSE(form->subWindow()->close());
    EXPECT_EQ(main->schemaWindows().size(), 1);
    EXPECT_EQ(recorder.texts().size(), 2); // the question, then the save failure
    recorder.answers = {MessageSink::No};
}

TEST_F(DocumentsTest, CloseAllClosesTheLastCreatedFirstAndStopsAtARefusal) {
    auto main = makeMainWindow();
    SchemaWindow* first = main->openSchema(folder.writeSchema(QStringLiteral("1.xml"), 1, 1));
    SchemaWindow* second = createNew(*main, QStringLiteral("2"));
    ASSERT_TRUE(first && second);
    // The list is in order of creation, the reverse of the order in which closeAll() works.
    EXPECT_EQ(main->schemaWindows(), (QList<SchemaWindow*>{first, second}));
    recorder.answers = {MessageSink::Cancel}; // the new (modified) one refuses
    EXPECT_FALSE(main->closeAll());
    // Two windows left proves the order: the first schema is unmodified and would have closed
    // without a question had it been tried first.
    EXPECT_EQ(main->schemaWindows().size(), 2);
    // One answer serves for both windows: No discards the second schema, and the first has nothing
    // to ask.
    recorder.answers = {MessageSink::No};
    EXPECT_TRUE(main->closeAll());
    flushDeletes();
    EXPECT_TRUE(main->schemaWindows().isEmpty());
}

} // namespace

namespace {

// What a commissioning engineer does first, on the delivered system files: a new VIC schema of
// 32 А, a changed value, Save As into DataFiles, close, reopen from the recent files, a
// different speed unit.
TEST_F(DocumentsTest, DeliveredFilesRoundTripThroughSaveAsAndRecentFiles) {
    // The system files are switched before the main window is made, so that it works with the
    // delivered set from the start.
    folder.useDeliveredSysFiles();
    auto main = makeMainWindow();
    SchemaWindow* form = createNew(*main, QStringLiteral("Моя схема"), 1, 3);
    ASSERT_NE(form, nullptr);
    // A complaint about the delivered files would have been recorded by now; stopping here gives
    // its text and not a later consequence.
    ASSERT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('\n').toStdString();
    EXPECT_EQ(main->statusPanels()->text(3), QStringLiteral("Тип схемы: VIC-32 А"));
    SchemaEditor* editor = form->editor();
    ASSERT_NE(editor, nullptr);
    // The value is committed as text and as a user's edit, the way typing it into the tree would
    // be; the schema must count as modified afterwards.
    ASSERT_TRUE(editor->commitValue(TreeKind::Main, QStringLiteral("TR_Kp1"), CommitFrom::User,
                                    QStringLiteral("2.5")));
    EXPECT_TRUE(form->isModified());

    const QString path = folder.dataFile(QStringLiteral("Моя схема.xml"));
    files.saveAnswers << path;
    ASSERT_TRUE(main->saveAs());
    ASSERT_TRUE(form->subWindow()->close()); // saved: no question
    // The first window has to be gone before the reopening, otherwise the file might only be
    // activated and not read from disk.
    flushDeletes();
    EXPECT_TRUE(main->schemaWindows().isEmpty());
    ASSERT_EQ(main->recentFiles().list().value(0), path);

    SchemaWindow* reopened = main->openRecentFile(path);
    ASSERT_NE(reopened, nullptr);
    // Checked as a number in the document and as text in the tree, since the two could part on the
    // way through the file.
    EXPECT_DOUBLE_EQ(reopened->document().number(QStringLiteral("TR_Kp1")), 2.5);
    EXPECT_EQ(reopened->editor()->findRow(TreeKind::Main, QStringLiteral("TR_Kp1"))->text(clnValue),
              QStringLiteral("2.5"));
    EXPECT_EQ(reopened->schemaValue(QStringLiteral("Name")), QStringLiteral("Моя схема.xml"));

    // Speeds follow the unit.
    ParameterRow* speed = reopened->editor()->findRow(TreeKind::Main, QStringLiteral("Nrmax1"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->text(clnUnit), QStringLiteral("об/мин"));
    // The row found before is read again after the change, so its unit must be updated in place:
    // об/мин becomes Гц in the same ParameterRow.
    ASSERT_TRUE(reopened->editor()->commitValue(TreeKind::Main, QStringLiteral("Units_Nr"),
                                                CommitFrom::User, QStringLiteral("Гц")));
    EXPECT_EQ(speed->text(clnUnit), QStringLiteral("Гц"));
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('\n').toStdString();
}

} // namespace
