#pragma once

#include "core/value_type.h"
#include "params/display_units.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a tree row stands for, kept beside its look so that the rules and the link never read
// what a cell shows.
struct RowRecord {
    QString name; // element name, the row's key
    ValueType type = ValueType::Group;
    double factor = 1.0;    // display value = stored value x factor
    bool hasFactor = false; // a factor was chosen for the row (not merely the default 1)
    QString access;         // access code as the element gives it
    QStringList choices;    // choices of types 2 and 5, in order
    QString itemsText;      // the choices as the element or the rule gave them
    int decimals = -1;      // DecPl of a number row; -1 when the element had none
    // Whether the unit shown is one of the window's speed or angle units, set with the unit
    // cell, so that the factor never depends on how a unit is spelt.
    std::optional<UnitKind> unitKind;

    bool isChoice() const { return ValueTypes::isChoice(type); }
    // Place of `text` among the choices, -1 when it is none of them.
    int choiceIndex(const QString& text) const { return choices.indexOf(text); }
};
