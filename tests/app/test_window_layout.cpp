// How the windows share a small and a large screen: schema windows tiled, cascaded and
// maximised, the diagram of every schema type, and the windows that open over them. Every
// caption is checked whole by its own metrics; with TORVANE_SCREENSHOTS set to a folder the
// screens are also saved there as pictures to look at.
#include "core/schema_types.h"
#include "gui/live/control_panel.h"
#include "gui/live/status_panel.h"
#include "gui/params/diagram_page.h"
#include "gui/params/diagram_property_list.h"
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/windows/direct_address_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/windows/progress_window.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/transfer_progress_view.h"
#include "link/section_transfer.h"
#include "live/status_look.h"
#include "params/diagram_layout.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QSize screens[] = {QSize(1024, 768), QSize(1920, 1080)};

QString screenName(QSize screen) {
    return QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
}

void saveScreen(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("TORVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void expectLabelsWhole(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(0, 0, room.width(), 1 << 16), Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
            EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
        } else {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), room.width())
                << label->text().toStdString();
        }
    }
}

void expectButtonsWhole(QWidget* root) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // A button given a width of its own (the square "R") is only checked for its text.
        if (button->minimumWidth() != button->maximumWidth()) {
            EXPECT_GE(button->width(), button->minimumSizeHint().width())
                << button->text().toStdString();
        }
        EXPECT_GE(button->height(), button->minimumSizeHint().height())
            << button->text().toStdString();
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
            << button->text().toStdString();
    }
}

void expectFieldsWhole(QWidget* root) {
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || qobject_cast<QComboBox*>(edit->parentWidget()))
            continue;
        EXPECT_GE(edit->height(), edit->sizeHint().height()) << edit->text().toStdString();
    }
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (!box->isVisible())
            continue;
        EXPECT_GE(box->height(), box->minimumSizeHint().height());
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->currentText()), field.width())
            << box->currentText().toStdString();
    }
}

void expectHeadersWhole(QWidget* root) {
    for (QHeaderView* header : root->findChildren<QHeaderView*>()) {
        if (!header->isVisible())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString title =
                header->model()->headerData(section, header->orientation()).toString();
            EXPECT_GE(header->sectionSize(section), header->sectionSizeHint(section))
                << title.toStdString();
        }
    }
}

// Every caption under root that is on screen is shown whole: labels, buttons and switches,
// edits and boxes at least as large as they ask to be, and each visible header section as wide
// as its title.
void expectCaptionsWhole(QWidget* root) {
    expectLabelsWhole(root);
    expectButtonsWhole(root);
    expectFieldsWhole(root);
    expectHeadersWhole(root);
}

// Each row of the status panel as tall and wide as its text needs, wrapped or not, and all of
// them inside the panel.
void expectStatusTextsWhole(StatusPanel* panel) {
    const int bottom = panel->viewport()->height();
    const auto check = [&](QTreeWidgetItem* item) {
        const QRect cell = panel->visualItemRect(item);
        const QModelIndex index = panel->indexFromItem(item, StatusPanel::TextColumn);
        const QRect text = panel->visualRect(index);
        // Room beside the lamp: its picture, the gap after it and the cell's margins.
        const int room = text.width() - panel->iconSize().width() - 12;
        const QString shown = item->text(StatusPanel::TextColumn);
        const QRect needed =
            panel->fontMetrics().boundingRect(QRect(0, 0, room, 1 << 16), Qt::TextWordWrap, shown);
        EXPECT_LE(needed.width(), room) << shown.toStdString();
        EXPECT_LE(needed.height(), text.height()) << shown.toStdString();
        EXPECT_LE(cell.bottom(), bottom) << shown.toStdString();
    };
    for (int i = 0; i < panel->topLevelItemCount(); ++i) {
        check(panel->topLevelItem(i));
        for (int c = 0; c < panel->topLevelItem(i)->childCount(); ++c)
            check(panel->topLevelItem(i)->child(c));
    }
}

class WindowLayoutTest : public AppTest {
protected:
    // Two drives side by side, as at a machine with two converters on one line.
    void openTwo(MainWindow& main) {
        folder.useDeliveredSysFiles();
        first = newSchemaThroughDialog(main, SchemaType::Vic, 4, QStringLiteral("Привод 1"));
        second = newSchemaThroughDialog(main, SchemaType::Sio, 2, QStringLiteral("Привод 2"));
        ASSERT_TRUE(first && second);
    }

    SchemaWindow* first = nullptr;
    SchemaWindow* second = nullptr;
};

ControlPanel* controlPanelOf(SchemaWindow* form) {
    return form->findChild<ControlPanel*>();
}

// Whatever the arrangement, each "Режимы" page shows its panels and the monitored values at
// the size they are read at; a page with less room scrolls.
TEST_F(WindowLayoutTest, TiledAndCascadedWindowsKeepThePanelsAndValuesReadable) {
    auto main = makeMainWindow();
    openTwo(*main);
    struct Arrangement {
        const char* name;
        QAction* MainWindow::*action;
    };
    const Arrangement arrangements[] = {
        {"tiled-vertically", &MainWindow::tileVerticallyAction},
        {"tiled-horizontally", &MainWindow::tileHorizontallyAction},
        {"cascaded", &MainWindow::cascadeWindowsAction},
    };
    for (const QSize screen : screens) {
        main->resize(screen);
        QApplication::processEvents();
        for (const Arrangement& a : arrangements) {
            SCOPED_TRACE(screenName(screen).toStdString() + " " + a.name);
            ((*main).*(a.action))->trigger();
            QApplication::processEvents();
            saveScreen(main.get(), QStringLiteral("modes-%1-%2").arg(a.name, screenName(screen)));
            for (SchemaWindow* form : {first, second}) {
                form->setCurrentPage(SchemaWindow::ModesPage);
                QApplication::processEvents();
                ControlPanel* panel = controlPanelOf(form);
                ASSERT_NE(panel, nullptr);
                EXPECT_GE(panel->width(), panel->minimumSizeHint().width());
                EXPECT_GE(panel->height(), panel->minimumSizeHint().height());
                expectCaptionsWhole(panel);
                StatusPanel* status = form->statusPanel();
                EXPECT_GE(status->height(), status->sizeHint().height());
                EXPECT_GE(status->width(), status->sizeHint().width());
                expectStatusTextsWhole(status);
                // A number in sight beside the names, which give way only down to a width
                // they are still read at; a screenful of rows.
                ParamTree* monitor = EditorViews::of(form->editor())->tree(TreeKind::Monitor);
                const auto* monitorView = static_cast<const QAbstractItemView*>(monitor);
                const int names = monitorView->sizeHintForColumn(clnName);
                const int number =
                    monitor->fontMetrics().horizontalAdvance(QStringLiteral("-00000,00"));
                EXPECT_GE(monitor->width(), monitor->minimumWidth());
                EXPECT_GE(monitor->height(), monitor->minimumHeight());
                EXPECT_GE(monitor->viewport()->width(), monitor->columnWidth(clnName) + number);
                EXPECT_GE(monitor->columnWidth(clnName),
                          std::min(names, SchemaWindow::MonitorMinimumNameWidth));
                if (monitor->viewport()->width() >= names + 2 * number) {
                    EXPECT_GE(monitor->columnWidth(clnName), names);
                }
                // ... and in sight on the page without scrolling it.
                const QPoint valueEnd =
                    monitor->viewport()->mapTo(form->modesPage()->viewport(),
                                               QPoint(monitor->columnWidth(clnName) + number, 0));
                EXPECT_LE(valueEnd.x(), form->modesPage()->viewport()->width());
                EXPECT_GE(monitor->viewport()->height(),
                          SchemaWindow::MonitorMinimumRows *
                              static_cast<QAbstractItemView*>(monitor)->sizeHintForRow(0));
                expectCaptionsWhole(monitor);
                // What does not fit is reached by scrolling the page.
                QScrollArea* page = form->modesPage();
                QWidget* content = page->widget();
                EXPECT_GE(content->width(), content->minimumSizeHint().width());
                EXPECT_GE(content->height(), content->minimumSizeHint().height());
                if (content->width() > page->viewport()->width()) {
                    EXPECT_TRUE(page->horizontalScrollBar()->isVisible());
                }
                if (content->height() > page->viewport()->height()) {
                    EXPECT_TRUE(page->verticalScrollBar()->isVisible());
                }
            }
        }
    }
}

// A playing cyclogram's progress wraps within the panel rather than widening it, which would
// take the room of the monitored values' columns.
TEST_F(WindowLayoutTest, CyclogramProgressKeepsThePanelsWidth) {
    auto main = makeMainWindow();
    openTwo(*main);
    main->resize(screens[0]);
    main->tileVerticallyAction->trigger();
    QApplication::processEvents();
    ControlPanel* panel = controlPanelOf(first);
    const QSize before = panel->size();
    const int unitColumn =
        EditorViews::of(first->editor())->tree(TreeKind::Monitor)->columnWidth(clnUnit);
    panel->cyclogramProgress()->setText(QStringLiteral("Шаг 10 из 10, осталось 1234,5 с"));
    QApplication::processEvents();
    EXPECT_EQ(panel->size(), before);
    EXPECT_EQ(EditorViews::of(first->editor())->tree(TreeKind::Monitor)->columnWidth(clnUnit),
              unitColumn);
    expectCaptionsWhole(panel);
    saveScreen(main.get(), QStringLiteral("cyclogram-progress-") + screenName(screens[0]));
}

// The standing texts of every row, in both modes of П14, are whole in the panel on its own.
TEST_F(WindowLayoutTest, StatusPanelShowsEveryStandingTextWhole) {
    StatusPanel panel;
    panel.resize(panel.sizeHint());
    panel.show();
    const StatusLook initial = StatusDecode::initialLook();
    std::array<int, StatusRegisterCount> constantPower{};
    constantPower.back() = 0x8;
    const StatusLook power = StatusDecode::decode(constantPower, SchemaType::Vic, initial);
    ASSERT_EQ(power.rows[11].text, QStringLiteral("p [Режим работы с постоянной мощностью]"));
    for (const StatusLook& look : {initial, power}) {
        panel.showLook(look);
        panel.resize(panel.sizeHint());
        QApplication::processEvents();
        expectStatusTextsWhole(&panel);
    }
}

// Every row of an open block: its caption in the caption column, its value not cut.
void expectRowsWhole(DiagramPropertyList* list) {
    for (const QString& row : list->rowNames()) {
        EXPECT_LE(list->fontMetrics().horizontalAdvance(list->rowItem(row)->text(0)) + 5,
                  list->columnWidth(0))
            << row.toStdString();
        EXPECT_EQ(list->shownText(row), list->displayText(row)) << row.toStdString();
    }
}

QList<int> shownBlocks(DiagramPage* page) {
    QList<int> shown;
    for (int n = 1; n <= 18; ++n) {
        if (page->blockPanel(n)->isVisible())
            shown << n;
    }
    return shown;
}

// As loaded: no block wider than the layout the chart's units and titles are drawn around,
// none over another, every header and every open row whole.
void expectLoadedBlocksFit(DiagramPage* page) {
    const QList<int> shown = shownBlocks(page);
    for (int n : shown) {
        SCOPED_TRACE(n);
        QFrame* panel = page->blockPanel(n);
        DiagramPropertyList* list = page->blockList(n);
        EXPECT_LE(panel->width(), DiagramLayout::block(n)->form.width());
        EXPECT_GE(list->width(), list->wholeHeaderWidth());
        for (int other : shown) {
            EXPECT_TRUE(other == n ||
                        !panel->geometry().intersects(page->blockPanel(other)->geometry()))
                << "block " << other;
        }
        if (list->isHeaderExpanded())
            expectRowsWhole(list);
    }
}

// Each closed block opened by a click on its header, as the user opens them: it comes above
// every block it reaches over, with its rows whole.
void openEveryBlock(DiagramPage* page) {
    const QList<int> shown = shownBlocks(page);
    for (int n : shown) {
        SCOPED_TRACE(n);
        DiagramPropertyList* list = page->blockList(n);
        QFrame* panel = page->blockPanel(n);
        if (list->isHeaderExpanded())
            continue;
        page->ensureWidgetVisible(panel);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->headerItem()).center());
        ASSERT_TRUE(list->isHeaderExpanded());
        const QObjectList& stack = panel->parentWidget()->children();
        for (int other : shown) {
            QFrame* below = page->blockPanel(other);
            EXPECT_TRUE(other == n || !below->geometry().intersects(panel->geometry()) ||
                        stack.indexOf(below) < stack.indexOf(panel))
                << "under block " << other;
        }
        EXPECT_GE(list->width(), list->wholeHeaderWidth());
        expectRowsWhole(list);
    }
}

// The blocks of every schema type's diagram: as loaded, where the chart was drawn around them
// and with every caption whole; then each one opened by a click, its rows whole.
TEST_F(WindowLayoutTest, DiagramBlocksShowTheirCaptionsAndValuesWhole) {
    folder.useDeliveredSysFiles();
    auto main = makeMainWindow();
    for (const QSize screen : screens) {
        main->resize(screen);
        for (SchemaType type : SchemaTypes::creatable) {
            SCOPED_TRACE(screenName(screen).toStdString() + " " +
                         SchemaTypes::shortName(type).toStdString());
            SchemaWindow* form = newSchemaThroughDialog(*main, type, 4);
            ASSERT_NE(form, nullptr);
            form->setCurrentPage(SchemaWindow::SchemaPage);
            QApplication::processEvents();
            DiagramPage* page = form->findChild<DiagramPage*>();
            ASSERT_NE(page, nullptr);
            const QString name =
                SchemaTypes::shortName(type) + QLatin1Char('-') + screenName(screen);
            saveScreen(main.get(), QStringLiteral("diagram-") + name);
            saveScreen(page->widget(), QStringLiteral("chart-loaded-") + name);
            expectLoadedBlocksFit(page);
            openEveryBlock(page);
            QApplication::processEvents();
            saveScreen(page->widget(), QStringLiteral("chart-opened-") + name);
            recorder.answers = {MessageSink::No};
            form->subWindow()->close();
            QApplication::processEvents();
        }
    }
}

// The transfer's progress stands over the middle of its schema window, wherever that is.
TEST_F(WindowLayoutTest, TransferProgressIsCentredOnItsSchemaWindow) {
    auto main = makeMainWindow();
    openTwo(*main);
    for (const QSize screen : screens) {
        main->resize(screen);
        main->tileVerticallyAction->trigger();
        QApplication::processEvents();
        for (SchemaWindow* form : {first, second}) {
            emit form->transfer()->progressChanged(QStringLiteral("Чтение параметров ПЧ"), 3, 10);
            auto* view = form->findChild<TransferProgressView*>();
            ASSERT_NE(view, nullptr);
            ProgressWindow* progress = view->progressWindow();
            ASSERT_NE(progress, nullptr);
            ASSERT_TRUE(progress->isVisible());
            const QPoint centre = form->mapToGlobal(form->rect().center());
            EXPECT_LE((progress->geometry().center() - centre).manhattanLength(), 2)
                << screenName(screen).toStdString();
            saveScreen(main.get(), QStringLiteral("progress-") + screenName(screen));
            emit form->transfer()->progressClosed();
            QApplication::processEvents();
        }
    }
}

// The oscilloscope is a transient of the main window: it stays above it, not behind it.
TEST_F(WindowLayoutTest, OscilloscopeStaysAboveTheMainWindow) {
    auto main = makeMainWindow();
    openTwo(*main);
    main->openOscilloscopeAction->trigger();
    OscilloscopeWindow* scope = main->oscilloscope();
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scope));
    EXPECT_TRUE(scope->isWindow());
    ASSERT_NE(scope->windowHandle(), nullptr);
    EXPECT_EQ(scope->windowHandle()->transientParent(), main->windowHandle());
    scope->close();
}

// The dialog is wide enough for its title beside the title bar's buttons.
TEST_F(WindowLayoutTest, DirectAddressDialogShowsItsTitleWhole) {
    DirectAddressDialog dialog;
    dialog.show();
    QApplication::processEvents();
    QFont bold = dialog.font();
    bold.setBold(true);
    EXPECT_GE(
        dialog.width() - DirectAddressDialog::TitleButtonsRoom,
        QFontMetrics(bold).horizontalAdvance(QStringLiteral("Установить значение для адреса")));
    expectCaptionsWhole(&dialog);
    dialog.reject();
}

} // namespace
