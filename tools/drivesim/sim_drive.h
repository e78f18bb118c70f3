#pragma once

#include "control_commands.h"
#include "drive_model.h"
#include "modbus_slave.h"
#include "sim_options.h"

#include "core/schema_document.h"

class RegisterMap;

// One drive behind the simulator's endpoint: its template, its life, its side of the line and
// its console. Not copyable: the slave and the console point at the model.
struct SimDrive {
    SimDrive(quint8 address, int protocol)
        : slave(&model, protocol, address), commands(&model, &slave) {}
    SimDrive(const SimDrive&) = delete;
    SimDrive& operator=(const SimDrive&) = delete;

    // Builds the drive from its template as the options say; false with *error when a template
    // that was asked for is missing.
    bool setup(const RegisterMap& map, const SimOptions::Drive& drive, const SimOptions& options,
               QString* error);

    SchemaDocument templateDoc; // the model keeps pointing at it
    DriveModel model;
    ModbusSlave slave;
    ControlCommands commands;

private:
    // The template's values made those of a power size (NodesMaxList); false with *error.
    bool applyPowerSize(int powerSize, QString* error);
};
