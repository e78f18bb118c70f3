#pragma once

#include "core/schema_types.h"
#include "link/transfer_tables.h"

#include <QStringList>

class RegisterMap;
class SchemaDocument;

// The one-at-a-time variants of receive all and transmit all take their names from the very
// blocks the block chains move, in the same order, so that both modes move the same values:
// no more (the service menu, which no block covers, holds passwords and per-unit calibration)
// and no less.
namespace TransferNames {

struct NameList {
    QStringList names;
    // The chain reaches a section this schema type has not got: it ends there.
    bool unsupported = false;
};

// One name per value the blocks hold in the document: section rows and values the document
// lacks are passed over, a pair is named by its high word, list L stands where the chain
// writes it.
NameList fromBlocks(const QVector<TransferTables::Block>& blocks, const RegisterMap& map,
                    const SchemaDocument& doc);

// Every block of receive all or transmit all: the sections, then the sets 1..4.
QVector<TransferTables::Block> receiveBlocks(SchemaType schemaType);
QVector<TransferTables::Block> transmitBlocks(SchemaType schemaType);

NameList receiveAll(const RegisterMap& map, const SchemaDocument& doc, SchemaType schemaType);
NameList transmitAll(const RegisterMap& map, const SchemaDocument& doc, SchemaType schemaType);

} // namespace TransferNames
