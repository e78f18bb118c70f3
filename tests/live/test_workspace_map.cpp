// A register map with a broken row is refused when a schema opens: the user is told which row,
// and the schema gets neither link nor transfers, so nothing of that map reaches a drive.
#include "core/program_folder.h"
#include "core/schema_types.h"
#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "live/schema_workspace.h"
#include "message_recorder.h"
#include "support/changed_map_folder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The delivered map with the row of TR_Ki1 (register 9475) changed by `edit`.
QByteArray withTrKi1(const std::function<QByteArray(QByteArray)>& edit) {
    QList<QByteArray> lines = ChangedMapFolder::deliveredMap().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("Name2=\"TR_Ki1\"")) {
            lines[i] = edit(lines[i]);
            break;
        }
    }
    return lines.join('\n');
}

std::function<QByteArray(QByteArray)> replacing(const char* from, const char* to) {
    return [from, to](QByteArray line) { return line.replace(from, to); };
}

TEST(WorkspaceMap, AMapWithABrokenRowIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* label;
        std::function<QByteArray(QByteArray)> edit;
    };
    const Case cases[] = {
        {"flagsNine", replacing("Flags=\"0010101100\"", "Flags=\"001010110\"")},
        {"isBitTwo", replacing("IsBit=\"0\"", "IsBit=\"2\"")},
        {"addrText", replacing("Addr=\"9475\"", "Addr=\"abc\"")},
        {"addrPastTop", replacing("Addr=\"9475\"", "Addr=\"65536\"")},
        {"emptyName2", replacing("Name2=\"TR_Ki1\"", "Name2=\"\"")},
        {"scaleNan", replacing("Scale=\"0.01\"", "Scale=\"nan\"")},
        {"scaleText", replacing("Scale=\"0.01\"", "Scale=\"x\"")},
        {"idOutOfOrder", replacing("ID=\"339\"", "ID=\"337\"")},
    };
    MessageRecorder messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        messages.clear();
        const ChangedMapFolder folder(withTrKi1(c.edit));
        ASSERT_TRUE(folder.isValid()) << folder.error().toStdString();
        // "Создать схему" of a VIC-32 of size 2, as a window loads it.
        SchemaWorkspace refused;
        SchemaWorkspace::LoadRequest request;
        request.path = ProgramFolder::sysFile(SchemaTypes::templateFile(SchemaType::Vic));
        request.newSchema = true;
        request.newPowerSize = 2;
        const SchemaWorkspace::LoadResult loaded = refused.load(request);
        EXPECT_FALSE(loaded.ok);
        ASSERT_EQ(refused.registerMap().rowErrors().size(), 1) << loaded.error.toStdString();
        const QString row =
            QLatin1String(c.label == std::string("idOutOfOrder") ? "ID 337:" : "ID 339:");
        EXPECT_TRUE(refused.registerMap().rowErrors().first().startsWith(row))
            << refused.registerMap().rowErrors().first().toStdString();
        // The user is told which row, and the schema gets neither editor nor link: nothing of
        // the refused map can reach the drive.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().constFirst().contains(QLatin1Char('\n') + row))
            << messages.texts().constFirst().toStdString();
        EXPECT_EQ(refused.link(), nullptr);
        EXPECT_EQ(refused.transfer(), nullptr);
    }
}

} // namespace
