#include "compare_side.h"

#include "core/codecs.h"
#include "core/number_text.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "params/cell_text.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"
#include "params/schema_editor.h"

#include <QDomElement>
#include <cmath>

CompareSide::CompareSide() = default;
CompareSide::~CompareSide() {
    // The editor reads the document until it goes.
    m_editor.reset();
    m_doc.reset();
}

int CompareSide::schemaTypeCode() const {
    return m_doc ? m_doc->schemaTypeCode() : 0;
}

CompareSide::Status CompareSide::load(const QString& path, int expectedType, int speedIndex,
                                      int angleIndex, QString* error) {
    m_editor.reset();
    m_doc = std::make_unique<SchemaDocument>();
    if (!m_doc->load(path, error)) {
        m_doc.reset();
        return Status::Damaged;
    }
    return build(expectedType, speedIndex, angleIndex, error);
}

CompareSide::Status CompareSide::loadData(const QByteArray& data, int expectedType, int speedIndex,
                                          int angleIndex, QString* error) {
    m_editor.reset();
    m_doc = std::make_unique<SchemaDocument>();
    if (!m_doc->loadData(data, error)) {
        m_doc.reset();
        return Status::Damaged;
    }
    return build(expectedType, speedIndex, angleIndex, error);
}

CompareSide::Status CompareSide::adopt(std::unique_ptr<SchemaDocument> document, int expectedType,
                                       int speedIndex, int angleIndex, QString* error) {
    m_editor.reset();
    m_doc = std::move(document);
    if (!m_doc || m_doc->isNull()) {
        m_doc.reset();
        return Status::Damaged;
    }
    return build(expectedType, speedIndex, angleIndex, error);
}

CompareSide::Status CompareSide::showIn(int speedIndex, int angleIndex, QString* error) {
    if (!m_doc)
        return Status::Damaged;
    m_editor.reset();
    for (auto it = m_ownUnits.constBegin(); it != m_ownUnits.constEnd(); ++it)
        m_doc->setValue(it.key(), it.value());
    return build(0, speedIndex, angleIndex, error);
}

CompareSide::Status CompareSide::build(int expectedType, int speedIndex, int angleIndex,
                                       QString* error) {
    // Codes are compared as the files hold them: two files of unknown types are alike only
    // with the same code.
    const int type = m_doc->schemaTypeCode();
    if (expectedType != 0 && type != expectedType) {
        m_refusedType = type;
        m_doc.reset();
        return Status::OtherType;
    }
    // This copy is never saved: it takes the other side's units so that both show alike. The
    // unit rows keep the file's own choice for the comparison.
    m_ownUnits.clear();
    const std::pair<const char*, int> units[] = {{"Units_Nr", speedIndex},
                                                 {"Units_Ar", angleIndex}};
    for (const auto& [name, index] : units) {
        if (index < 0)
            continue;
        const QString element = QLatin1String(name);
        m_ownUnits.insert(element, m_doc->value(element));
        m_doc->setInteger(element, index);
    }
    m_editor = std::make_unique<SchemaEditor>(m_doc.get(), SchemaTypes::fromCode(type));
    if (!m_editor->build(error)) {
        m_editor.reset();
        m_doc.reset();
        return Status::Damaged;
    }
    return Status::Ok;
}

QVector<CompareModel::Entry> CompareSide::entries() const {
    if (!m_editor)
        return {};
    QVector<CompareModel::Entry> entries = entriesOf(*m_editor, m_map);
    for (CompareModel::Entry& e : entries) {
        const auto own = m_ownUnits.constFind(e.name);
        if (own == m_ownUnits.constEnd() || e.type != ValueType::IndexedChoice)
            continue;
        e.stored = *own;
        const QString items = m_doc->element(e.name).attribute(QStringLiteral("Items"));
        e.shown = CellText::itemLine(items, own->toInt());
    }
    return entries;
}

double CompareSide::storedStep(const RegisterMap& map, const QString& name, int schemaTypeCode) {
    const int position = map.find(name);
    if (position < 0)
        return 0.0;
    const RegisterRow& row = map.row(position);
    if (row.isBit)
        return 1.0;
    // A pair's low word holds the finest part.
    const bool pair = row.isPairHigh() && position + 1 < map.size();
    const double scale = pair ? map.row(position + 1).scale : row.scale;
    // A register without a scale holds an index.
    const double step = scale == 0.0 ? 1.0 : std::abs(scale);
    return step * Codec::speedFactor(name, SchemaTypes::fromCode(schemaTypeCode));
}

QVector<CompareModel::Entry> CompareSide::entriesOfWindow(const SchemaEditor& editor,
                                                          const RegisterMap* map) {
    QVector<CompareModel::Entry> entries = entriesOf(editor, map);
    const SchemaDocument* doc = editor.document();
    if (!entries.isEmpty() || !doc || doc->isNull())
        return entries;
    auto copy = std::make_unique<SchemaDocument>();
    if (!copy->copyFrom(*doc))
        return entries;
    CompareSide side;
    side.setRegisterMap(map);
    const DisplayUnits& units = editor.displayUnits();
    if (side.adopt(std::move(copy), 0, units.speedIndex, units.angleIndex) != Status::Ok)
        return entries;
    return side.entries();
}

QVector<CompareModel::Entry> CompareSide::entriesOf(const SchemaEditor& editor,
                                                    const RegisterMap* map) {
    QVector<CompareModel::Entry> entries;
    const ParameterTreeModel* tree = editor.rows(TreeKind::Main);
    if (!tree)
        return entries;
    const SchemaDocument* doc = editor.document();
    const QList<ParameterRow*> rows = tree->rowsInOrder();
    entries.reserve(rows.size());
    for (const ParameterRow* row : rows) {
        const ValueType type = RowContent::type(row);
        if (!ValueTypes::hasValue(type))
            continue;
        const ParameterRow* top = row;
        while (top->parent())
            top = top->parent();
        CompareModel::Entry e;
        e.name = RowContent::name(row);
        e.caption = row->text(clnName);
        e.unit = row->text(clnUnit);
        e.group = top == row ? QString() : top->text(clnName);
        e.groupKey = top == row ? QString() : RowContent::name(top);
        e.type = type;
        e.stored = doc->value(e.name);
        e.shown = row->text(clnValue);
        if (type == ValueType::Number) {
            e.number = NumberText::toNumber(e.stored, &e.hasNumber);
            if (!RowContent::decimalPlaces(doc->element(e.name), &e.decimals))
                e.decimals = 0;
            e.step = map ? storedStep(*map, e.name, doc->schemaTypeCode()) : 0.0;
        }
        entries.append(e);
    }
    return entries;
}
