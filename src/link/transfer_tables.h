#pragma once

#include "core/schema_types.h"

#include <QString>
#include <QVector>

// The section transfers as data: which blocks travel, in which order, for which schema type.
namespace TransferTables {

enum class Kind {
    Registers,   // R first..last
    Bits,        // B first..last
    ListL,       // the one-by-one list written in the middle of transmit all
    Unsupported, // a schema type that has no such section: the chain ends here
};

// One block of a chain, its names resolved for a set number where they carry one.
struct Block {
    Kind kind = Kind::Registers;
    QString progress; // shown before the block is requested; empty keeps the current text
    QString first;
    QString last;
};

// Receive all / transmit all: the sections before the parameter sets.
QVector<Block> receiveSections(SchemaType schemaType);
QVector<Block> transmitSections(SchemaType schemaType);
// The blocks of one parameter set (1..4).
QVector<Block> receiveSet(SchemaType schemaType, int set);
QVector<Block> transmitSet(SchemaType schemaType, int set);

// List L (39 names).
QStringList listL();

} // namespace TransferTables
