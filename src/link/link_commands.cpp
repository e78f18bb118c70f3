#include "link/link_commands.h"

#include <tuple>

namespace {

auto fields(const LinkCommands& c) {
    return std::tie(c.connect, c.disconnect, c.receiveAll, c.transmitAll, c.writeEdited,
                    c.stopTransfer, c.compareWithDrive, c.monitoring, c.sensorAngle, c.statusLine,
                    c.settingsReset, c.autoSetup, c.controlPanel);
}

} // namespace

bool LinkCommands::operator==(const LinkCommands& other) const {
    return fields(*this) == fields(other);
}

LinkCommands enabledCommands(const LinkFacts& facts) {
    LinkCommands c;
    // Connect is offered only with the port closed; while the drive is being identified it
    // can still be given up.
    c.connect = facts.link == DriveLink::State::Offline;
    c.disconnect = !c.connect;
    if (facts.link != DriveLink::State::Online)
        return c;

    c.controlPanel = true;
    c.monitoring = true;
    c.sensorAngle = true;
    c.statusLine = true;

    // Changing the drive's settings needs a level above basic.
    const bool aboveBasic = AccessLevels::aboveBasic(facts.accessLevel);
    c.settingsReset = aboveBasic;
    c.autoSetup = aboveBasic;

    // One chain at a time: starting another would abandon the running one. Stop is offered
    // once; the chain ends at its next step.
    const bool idle = !facts.chainRunning;
    c.receiveAll = idle;
    // Reads what "Параметры ПЧ в схему" reads, into a copy of the schema.
    c.compareWithDrive = idle && aboveBasic;
    c.transmitAll = idle && aboveBasic;
    c.writeEdited = idle && aboveBasic && facts.anyEdited;
    c.stopTransfer = facts.chainRunning && !facts.stopAsked;
    return c;
}
