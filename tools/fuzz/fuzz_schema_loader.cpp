// Feeds arbitrary bytes to the schema loader and, for what loads, everything a schema window
// does with a fresh document: header values, writing it back, building both trees, bringing
// every row up to date, refreshing the monitor and walking every row and cell of both trees'
// models as a view expanding them asks for them. No widget: the model alone.
#include "core/schema_document.h"
#include "params/parameter_row.h"
#include "params/parameter_tree_model.h"
#include "params/schema_editor.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The types the window builds trees for; anything else is built as the default type.
SchemaType treeType(SchemaType type) {
    return SchemaTypes::isKnown(type) ? type : SchemaType::Vic;
}

void syncEveryRow(SchemaEditor& editor, TreeKind kind) {
    QStringList names;
    for (const ParameterRow* row : editor.rows(kind)->rowsInOrder())
        names << row->record().name;
    for (const QString& name : names)
        editor.syncRowFromXml(kind, name);
}

// Every index under parent, its data in the roles a view asks for, and its way back up.
void walk(const QAbstractItemModel& model, const QModelIndex& parent) {
    const int rows = model.rowCount(parent);
    const int columns = model.columnCount(parent);
    check(rows >= 0 && columns >= 0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model.index(row, column, parent);
            check(index.isValid() && index.model() == &model);
            check(model.parent(index) == parent);
            for (const int role :
                 {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::ForegroundRole,
                  Qt::BackgroundRole, Qt::FontRole, Qt::DecorationRole})
                model.data(index, role);
            model.flags(index);
        }
        const QModelIndex first = model.index(row, 0, parent);
        if (model.hasChildren(first))
            walk(model, first);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    // The comma locale exercises both separators in every number read.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SchemaDocument doc;
    QString error;
    if (!doc.loadData(QByteArray(reinterpret_cast<const char*>(data), int(size)), &error)) {
        check(!error.isEmpty());
        return 0;
    }
    check(!doc.isNull());
    const SchemaType type = doc.schemaType();
    doc.powerSize();
    doc.currParamSet();
    // What loaded can be written back (the writer recurses once per nesting level).
    check(!doc.dom().toByteArray(1).isEmpty());

    SchemaEditor editor(&doc, treeType(type));
    if (!editor.build(&error)) {
        check(!error.isEmpty());
        return 0;
    }
    syncEveryRow(editor, TreeKind::Main);
    syncEveryRow(editor, TreeKind::Monitor);
    editor.refreshMonitorValues();
    editor.refreshMainTree();
    walk(*editor.rows(TreeKind::Main), {});
    walk(*editor.rows(TreeKind::Monitor), {});
    const ReferenceState& r = editor.referenceState();
    check(r.sliderMinimum == -r.sliderMaximum);
    return 0;
}
