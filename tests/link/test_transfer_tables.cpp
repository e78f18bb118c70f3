#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "link/transfer_tables.h"

#include <QFile>
#include <gtest/gtest.h>

using TransferTables::Block;
using TransferTables::Kind;

namespace {

const RegisterMap& deliveredMap() {
    static RegisterMap map;
    // The static map is shared by the tests, so the table is parsed once; while isLoaded() is
    // false, each call tries again.
    if (!map.isLoaded())
        map.load(ProgramFolder::sysFile("Com_Param_Table.xml"));
    return map;
}

QVector<Block> allBlocks(SchemaType type) {
    QVector<Block> blocks = TransferTables::receiveSections(type);
    blocks += TransferTables::transmitSections(type);
    for (int set = 1; set <= 4; ++set) {
        blocks += TransferTables::receiveSet(type, set);
        blocks += TransferTables::transmitSet(type, set);
    }
    return blocks;
}

// Every block must lie over rows whose addresses run without gaps, and hold rows of one kind.
void expectContiguous(const RegisterMap& map, const Block& block, const char* type) {
    RegisterRange range;
    // A fatal failure leaves only this helper, so the caller's loop still goes on to the next
    // block.
    ASSERT_TRUE(map.range(block.first, block.last, &range))
        << type << " " << block.first.toStdString();
    int expected = range.start;
    for (int k = 0; k < range.rows.size(); ++k) {
        const RegisterRow& row = map.row(range.rows[k]);
        // A section row takes no address, so it is passed over without advancing expected.
        if (row.isSection())
            continue;
        EXPECT_EQ(row.addr, expected)
            << type << " " << block.first.toStdString() << ".." << block.last.toStdString()
            << " at " << row.name2.toStdString();
        EXPECT_EQ(row.isBit, block.kind == Kind::Bits) << type << " " << row.name2.toStdString();
        ++expected;
    }
    // The rows walked must also match the count of the range: from start 100, three rows leave
    // expected at 103, and 103 - 100 must equal a count of 3.
    EXPECT_EQ(expected - range.start, range.count) << type << " " << block.first.toStdString();
}

} // namespace

TEST(TransferTables, EveryBlockResolvesToOneContiguousBlock) {
    const RegisterMap& map = deliveredMap();
    ASSERT_TRUE(map.isLoaded());
    for (SchemaType type : SchemaTypes::creatable) {
        const QByteArray name = SchemaTypes::shortName(type).toLatin1();
        for (const Block& block : allBlocks(type)) {
            // ListL stands for a list of single names, checked after this loop, and Unsupported
            // marks where a chain ends; neither is a span of rows.
            if (block.kind == Kind::ListL || block.kind == Kind::Unsupported)
                continue;
            // Both ends are looked up separately first, so a misspelt name is reported by itself
            // and not just as a range that failed.
            EXPECT_GE(map.find(block.first), 0)
                << name.constData() << " " << block.first.toStdString();
            EXPECT_GE(map.find(block.last), 0)
                << name.constData() << " " << block.last.toStdString();
            expectContiguous(map, block, name.constData());
        }
        for (const QString& entry : TransferTables::listL())
            EXPECT_GE(map.find(entry), 0) << entry.toStdString();
    }
}

TEST(TransferTables, TransferredNamesAreTemplateParameters) {
    const RegisterMap& map = deliveredMap();
    for (SchemaType type : SchemaTypes::creatable) {
        const QString path = ProgramFolder::sysFile(SchemaTypes::templateFile(type));
        // The skip ends the whole test at the first missing template, not just the turn of this
        // type.
        if (!QFile::exists(path))
            GTEST_SKIP() << "templates not generated yet";
        SchemaDocument doc;
        ASSERT_TRUE(doc.load(path));
        // Names a receive-all brings in for this type must be parameters of its template.
        for (const Block& block : allBlocks(type)) {
            if (block.kind == Kind::ListL || block.kind == Kind::Unsupported)
                continue;
            RegisterRange range;
            ASSERT_TRUE(map.range(block.first, block.last, &range));
            // Only the two ends of the block are looked up; for a block of one row both are the
            // same row.
            for (int pos : {range.rows.first(), range.rows.last()}) {
                const QString n = map.row(pos).name2;
                // The fraction word of a pair is not a parameter of its own: its value belongs to
                // the name without _fr.
                if (n.endsWith(QLatin1String("_fr")) || n.endsWith(QLatin1String("_Registr")))
                    continue;
                EXPECT_TRUE(doc.contains(n))
                    << SchemaTypes::shortName(type).toStdString() << " " << n.toStdString();
            }
        }
        for (const QString& entry : TransferTables::listL())
            EXPECT_TRUE(doc.contains(entry)) << entry.toStdString();
    }
}

TEST(TransferTables, TypeDifferences) {
    auto names = [](const QVector<Block>& blocks) {
        QStringList out;
        for (const Block& b : blocks)
            out << b.first + ".." + b.last;
        return out;
    };
    // VSC has no special modes and writes list L right after the fieldbus section.
    const QVector<Block> vscTx = TransferTables::transmitSections(SchemaType::Vsc);
    ASSERT_FALSE(vscTx.isEmpty());
    EXPECT_EQ(vscTx.last().kind, Kind::ListL);
    EXPECT_EQ(vscTx[vscTx.size() - 2].first, "MODBUS_ID");
    EXPECT_FALSE(names(TransferTables::receiveSections(SchemaType::Vsc)).join(' ').contains("SM_"));
    EXPECT_TRUE(
        names(TransferTables::receiveSections(SchemaType::Sio)).contains("SM_PS_Ena..SM_PS_Ena"));
    // VSC ends each set after TermProtect.
    EXPECT_EQ(TransferTables::receiveSet(SchemaType::Vsc, 2).constLast().first, "TermProtect2");
    EXPECT_EQ(TransferTables::receiveSet(SchemaType::Vic, 4).constLast().first, "RTr_Adaptation4");
    EXPECT_EQ(TransferTables::receiveSet(SchemaType::Sio, 1).constFirst().progress,
              "Чтение раздела: Набор параметров 1");
    EXPECT_EQ(TransferTables::listL().size(), 39);
    // Types outside 1..4 reach an explicit end instead of a step that never sends.
    EXPECT_EQ(TransferTables::receiveSections(SchemaType::Vso).constLast().kind, Kind::Unsupported);
    EXPECT_EQ(TransferTables::transmitSections(SchemaType::Vr).constLast().kind, Kind::Unsupported);
}
