#include "transfer_names.h"

#include "core/register_map.h"
#include "core/schema_document.h"

using TransferTables::Block;
using TransferTables::Kind;

namespace TransferNames {

namespace {

void appendRows(const Block& block, const RegisterMap& map, const SchemaDocument& doc,
                QStringList* names) {
    RegisterRange range;
    if (!map.range(block.first, block.last, &range))
        return;
    for (int k = 0; k < range.rows.size(); ++k) {
        const RegisterRow& row = map.row(range.rows[k]);
        if (row.isSection())
            continue;
        if (doc.contains(row.name2))
            *names << row.name2;
        if (!row.isBit && row.isPairHigh() && k + 1 < range.rows.size())
            ++k; // the low word travels with its high word
    }
}

QVector<Block> allBlocks(QVector<Block> (*sections)(SchemaType),
                         QVector<Block> (*set)(SchemaType, int), SchemaType schemaType) {
    QVector<Block> blocks = sections(schemaType);
    for (int n = 1; n <= 4; ++n)
        blocks += set(schemaType, n);
    return blocks;
}

} // namespace

NameList fromBlocks(const QVector<Block>& blocks, const RegisterMap& map,
                    const SchemaDocument& doc) {
    NameList list;
    for (const Block& block : blocks) {
        switch (block.kind) {
        case Kind::Unsupported:
            list.unsupported = true;
            return list;
        case Kind::ListL:
            for (const QString& name : TransferTables::listL()) {
                if (doc.contains(name))
                    list.names << name;
            }
            break;
        case Kind::Registers:
        case Kind::Bits:
            appendRows(block, map, doc, &list.names);
            break;
        }
    }
    return list;
}

QVector<Block> receiveBlocks(SchemaType schemaType) {
    return allBlocks(TransferTables::receiveSections, TransferTables::receiveSet, schemaType);
}

QVector<Block> transmitBlocks(SchemaType schemaType) {
    return allBlocks(TransferTables::transmitSections, TransferTables::transmitSet, schemaType);
}

NameList receiveAll(const RegisterMap& map, const SchemaDocument& doc, SchemaType schemaType) {
    return fromBlocks(receiveBlocks(schemaType), map, doc);
}

NameList transmitAll(const RegisterMap& map, const SchemaDocument& doc, SchemaType schemaType) {
    return fromBlocks(transmitBlocks(schemaType), map, doc);
}

} // namespace TransferNames
