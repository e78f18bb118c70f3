#include "support/diagram_window.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

const char* deliveredTemplateFile(int type) {
    static const char* const files[] = {"", "def_SIO.stp", "def_VIC.stp", "def_VSC.stp",
                                        "def_VIO.stp"};
    return type >= 1 && type <= 4 ? files[type] : "";
}

QByteArray readDeliveredTemplate(int type) {
    QFile f(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") +
            QLatin1String(deliveredTemplateFile(type)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DiagramWindow::DiagramWindow(int type)
    : s(buildSchemaFromXml(readDeliveredTemplate(type), SchemaTypes::fromCode(type))) {
    EXPECT_TRUE(s.ok) << s.error.toStdString();
    if (!s.ok)
        return;
    s.editor->setAccessLevel(AccessLevel::Setup);
    s.editor->setDriveSeam(&seam);
    page = std::make_unique<DiagramPage>(s.doc.get(), s.editor.get(), SchemaTypes::fromCode(type));
    page->refreshDiagram();
    page->resize(1600, 900);
    for (int n = 1; n <= 18; ++n) {
        page->blockList(n)->setHeaderExpanded(true);
        page->toggleBlock(n);
        // Wide enough that no value hides behind the block's edge.
        page->blockPanel(n)->resize(260, page->blockPanel(n)->height());
    }
    page->show();
    page->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
}

DiagramWindow::~DiagramWindow() {
    page.reset();
    if (s.editor)
        s.editor->setDriveSeam(nullptr);
}

QPoint DiagramWindow::valueCentre(DiagramPropertyList* list, const QString& row) const {
    const QModelIndex header = list->model()->index(0, 0);
    const int position = list->headerItem()->indexOfChild(list->rowItem(row));
    return list->visualRect(list->model()->index(position, 1, header)).center();
}

QWidget* DiagramWindow::click(DiagramPropertyList* list, const QString& row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, valueCentre(list, row));
    QWidget* editor = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] {
            editor = QApplication::focusWidget();
            return editor && list->viewport()->isAncestorOf(editor);
        },
        2000);
    return opened ? editor : nullptr;
}

bool DiagramWindow::editorOpen(DiagramPropertyList* list) const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && list->viewport()->isAncestorOf(focus);
}

QList<std::pair<DiagramPropertyList*, QString>> DiagramWindow::editableRows() const {
    QList<std::pair<DiagramPropertyList*, QString>> rows;
    for (int n = 1; n <= 18; ++n) {
        DiagramPropertyList* list = page->blockList(n);
        if (!page->blockPanel(n)->isVisible())
            continue;
        for (const QString& row : list->rowNames()) {
            if (list->isRowEditable(row))
                rows.append({list, row});
        }
    }
    return rows;
}
