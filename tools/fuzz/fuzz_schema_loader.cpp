// Feeds arbitrary bytes to the schema loader and, for what loads, everything a schema window
// does with a fresh document: header values, writing it back, building both trees, bringing
// every row up to date, refreshing the monitor and expanding the whole parameter tree.
#include "core/schema_document.h"
#include "gui/params/editor_views.h"
#include "params/parameter_row.h"
#include "params/parameter_tree_model.h"
#include "params/schema_editor.h"

#include <QApplication>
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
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
    EditorViews::of(&editor)->expandAll();
    const ReferenceState& r = editor.referenceState();
    check(r.sliderMinimum == -r.sliderMaximum);
    return 0;
}
