#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "link/transfer_names.h"

#include <gtest/gtest.h>

using TransferTables::Block;
using TransferTables::Kind;

namespace {

struct Delivered {
    Delivered() {
        map.load(ProgramFolder::sysFile("Com_Param_Table.xml"));
        doc.load(ProgramFolder::sysFile(SchemaTypes::templateFile(SchemaType::Vic)));
    }
    RegisterMap map;
    SchemaDocument doc;
};

} // namespace

// The one-by-one lists name what the blocks carry, in their order.
TEST(TransferNames, NameEachValueOfTheBlocksOnce) {
    const Delivered d;
    ASSERT_TRUE(d.map.isLoaded());
    ASSERT_TRUE(d.doc.contains("Step0Nr"));
    ASSERT_FALSE(d.doc.contains("Step0Nr_fr"));
    struct Case {
        const char* what;
        QVector<Block> blocks;
        QStringList names;
    } const cases[] = {
        {"a pair by its high word",
         {{Kind::Registers, {}, "Step0Nr", "Step1Nr"}},
         {"Step0Nr", "Step1Nr"}},
        {"bits one by one",
         {{Kind::Bits, {}, "TO1_State", "TO2_State"}},
         {"TO1_State", "TO2_State"}},
        // AIN_AutoZS carries its four bits; the bits are no block's rows.
        {"the register of the auto-zero bits",
         {{Kind::Registers, {}, "AIN_AutoZS", "AIN_AutoZS"}},
         {"AIN_AutoZS"}},
        {"list L where the chain writes it",
         {{Kind::Registers, {}, "RO1", "RO2"}, {Kind::ListL, {}, {}, {}}},
         QStringList{"RO1", "RO2"} + TransferTables::listL()},
    };
    for (const Case& c : cases) {
        const TransferNames::NameList list = TransferNames::fromBlocks(c.blocks, d.map, d.doc);
        EXPECT_EQ(list.names, c.names) << c.what;
        EXPECT_FALSE(list.unsupported) << c.what;
    }
}

// A type without the special modes: the list ends where the block chain ends, and says so.
TEST(TransferNames, EndWhereTheBlockChainEnds) {
    const Delivered d;
    for (const bool receive : {true, false}) {
        const TransferNames::NameList list =
            receive ? TransferNames::receiveAll(d.map, d.doc, SchemaType::Vso)
                    : TransferNames::transmitAll(d.map, d.doc, SchemaType::Vso);
        EXPECT_TRUE(list.unsupported) << receive;
        ASSERT_FALSE(list.names.isEmpty()) << receive;
        // The last block before the end: the ballast resistor read, the fieldbus written.
        EXPECT_EQ(list.names.last(), receive ? "Units_Ar" : "MODBUS_Timeout") << receive;
        EXPECT_FALSE(list.names.contains("TR_Kp1")) << "no set after the end";
    }
}
