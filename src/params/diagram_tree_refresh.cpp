#include "params/diagram_tree_refresh.h"

#include "core/schema_document.h"
#include "params/diagram_conversion.h"
#include "params/parameter_row.h"
#include "params/row_content.h"
#include "params/schema_editor.h"

#include <QDomElement>

namespace DiagramTreeRefresh {

namespace {

// The document may have received other display units (a transfer, a procedure); the tree
// takes them through its own commit of the unit selector, which re-makes the affected rows of
// both trees. Without a selector row the units stay as the tree has them.
void takeUnit(SchemaEditor& editor, const char* name, int shownIndex) {
    const QString element = QLatin1String(name);
    const SchemaDocument& doc = *editor.document();
    const ParameterRow* row = editor.findRow(TreeKind::Main, element);
    if (!row || RowContent::type(row) != ValueType::IndexedChoice)
        return;
    const QStringList items =
        doc.element(element).attribute(QStringLiteral("Items")).split(QLatin1Char(';'));
    QString item;
    QString error;
    if (!DiagramConversion::itemAt(doc.value(element), items, &item, &error))
        return;
    const int index = items.indexOf(item);
    if (index != shownIndex)
        editor.commitStoredValue(TreeKind::Main, element, CommitFrom::Program,
                                 QString::number(index));
}

// What SyncRowFromXml would silently skip: a number or an index that does not convert.
void reportUnconvertible(const SchemaEditor& editor, const QDomElement& e) {
    const ParameterRow* row = editor.findRow(TreeKind::Main, e.tagName());
    if (!row)
        return;
    const ValueType type = RowContent::type(row);
    const QString text = editor.document()->value(e.tagName());
    QString error;
    bool ok = true;
    if (type == ValueType::Number) {
        double v = 0.0;
        ok = DiagramConversion::toNumber(text, &v, &error);
    } else if (type == ValueType::IndexedChoice) {
        QString item;
        ok = DiagramConversion::itemAt(
            text, e.attribute(QStringLiteral("Items")).split(QLatin1Char(';')), &item, &error);
    }
    if (!ok)
        DiagramConversion::reportFailure(error, row->text(clnName));
}

} // namespace

void refreshMainTree(SchemaEditor& editor) {
    SchemaDocument* doc = editor.document();
    if (!doc || doc->isNull())
        return;
    takeUnit(editor, "Units_Nr", editor.displayUnits().speedIndex);
    takeUnit(editor, "Units_Ar", editor.displayUnits().angleIndex);
    editor.updateReference();

    const QDomElement init = doc->element(QStringLiteral("Init"));
    if (!init.isNull()) {
        for (QDomElement e = init.nextSiblingElement(); !e.isNull(); e = e.nextSiblingElement())
            reportUnconvertible(editor, e);
    }
    editor.refreshMainTree();
}

} // namespace DiagramTreeRefresh
