/*
 * Checks which link commands are offered for a given set of facts, and that two command sets
 * compare unequal when a single flag differs. A table pairs each flag with a name, so both tests
 * walk the flags in a loop. The first test turns the result of enabledCommands into a set of names
 * and compares it with the names written in the expected row. The second flips the flags one at a
 * time against an unchanged base.
 */
#include "link/link_commands.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Command {
    const char* name;
    bool LinkCommands::*enabled;
};
// Both tests see only the flags listed here: one left out would be neither compared with the rows
// nor flipped. The names must match the words used in the expected texts exactly.
const Command commands[] = {
    {"connect", &LinkCommands::connect},
    {"disconnect", &LinkCommands::disconnect},
    {"receiveAll", &LinkCommands::receiveAll},
    {"transmitAll", &LinkCommands::transmitAll},
    {"writeEdited", &LinkCommands::writeEdited},
    {"stopTransfer", &LinkCommands::stopTransfer},
    {"compareWithDrive", &LinkCommands::compareWithDrive},
    {"monitoring", &LinkCommands::monitoring},
    {"sensorAngle", &LinkCommands::sensorAngle},
    {"statusLine", &LinkCommands::statusLine},
    {"settingsReset", &LinkCommands::settingsReset},
    {"autoSetup", &LinkCommands::autoSetup},
    {"controlPanel", &LinkCommands::controlPanel},
};

std::set<std::string> enabledNames(const LinkCommands& c) {
    std::set<std::string> names;
    for (const Command& command : commands) {
        // The member pointer picks the flag out of this particular object, so one loop serves them
        // all.
        if (c.*command.enabled)
            names.insert(command.name);
    }
    return names;
}

// Splits at white space, so a trailing blank adds nothing, and order and repeats do not matter. An
// empty text gives an empty set.
std::set<std::string> namesIn(const std::string& text) {
    std::set<std::string> names;
    std::istringstream words(text);
    for (std::string name; words >> name;)
        names.insert(name);
    return names;
}

using State = DriveLink::State;

// Whatever the access level or the transfers, an identified drive can be disconnected, run
// from the panel, monitored and asked for its status.
const std::string live = "disconnect controlPanel monitoring sensorAngle statusLine ";
// The closing blank keeps names apart when texts are joined: without it "autoSetup" and
// "receiveAll" would fuse into one unknown word.
const std::string settings = "settingsReset autoSetup ";
const std::string transfersAboveBasic = "receiveAll transmitAll compareWithDrive ";

} // namespace

TEST(LinkCommands, FollowTheFactsAlone) {
    struct Row {
        const char* what;
        LinkFacts facts; // link, chain running, stop asked, access level, any row edited
        std::string enabled;
    };
    const Row rows[] = {
        {"offline", {State::Offline, false, false, AccessLevel::Basic, false}, "connect"},
        {"offline, a chain still winding down, marks and a raised level",
         {State::Offline, true, true, AccessLevel::Hidden, true},
         "connect"},
        {"identifying the drive",
         {State::Connecting, false, false, AccessLevel::Hidden, true},
         "disconnect"},

        {"online at the basic level",
         {State::Online, false, false, AccessLevel::Basic, false},
         live + "receiveAll"},
        {"the level lowered while online, marks left from before",
         {State::Online, false, false, AccessLevel::Basic, true},
         live + "receiveAll"},
        {"online above basic, nothing edited (so also after a transfer that left no marks)",
         {State::Online, false, false, AccessLevel::User, false},
         live + settings + transfersAboveBasic},
        {"online above basic with marks (a write left some, or the level was raised again)",
         {State::Online, false, false, AccessLevel::Setup, true},
         live + settings + transfersAboveBasic + "writeEdited"},

        {"a transfer runs",
         {State::Online, true, false, AccessLevel::Hidden, true},
         live + settings + "stopTransfer"},
        {"a receive runs at the basic level",
         {State::Online, true, false, AccessLevel::Basic, false},
         live + "stopTransfer"},
        {"Stop pressed, the chain not yet at its next step (a raised level gives nothing back)",
         {State::Online, true, true, AccessLevel::Hidden, true},
         live + settings},
        {"a stop request left over without a chain",
         {State::Online, false, true, AccessLevel::User, true},
         live + settings + transfersAboveBasic + "writeEdited"},
    };
    // Whole sets are compared, so a command wrongly enabled fails a row just as a missing one
    // does. For the receive at the basic level, the five names of live plus stopTransfer make
    // exactly six.
    for (const Row& row : rows)
        EXPECT_EQ(enabledNames(enabledCommands(row.facts)), namesIn(row.enabled)) << row.what;
}

// The state tells the window only when the commands differ: a field left out of the
// comparison would leave an action stale.
TEST(LinkCommands, DifferWhenAnyOneCommandDoes) {
    const LinkCommands base;
    for (const Command& command : commands) {
        // A fresh copy on each pass keeps the difference to one flag; flips would otherwise pile
        // up and hide a field the comparison ignores.
        LinkCommands other = base;
        other.*command.enabled = !(base.*command.enabled);
        EXPECT_FALSE(other == base) << command.name;
        EXPECT_TRUE(other != base) << command.name;
    }
}
