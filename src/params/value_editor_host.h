#pragma once

#include "params/number_entry.h"

#include <QString>

// What the value column's editors need from the window.
class ValueEditorHost {
public:
    virtual ~ValueEditorHost() = default;
    virtual bool isRowReadOnly(const QString& name) const = 0;
    // The user tried to change a row that is read-only: the host says why.
    virtual void editRefused(const QString& name) = 0;
    virtual NumberEditConfig numberEditConfig(const QString& name) const = 0;
    // The value the document holds for the row, as stored.
    virtual QString storedValue(const QString& name) const = 0;
    // Runs the commit for an entry; the host reports a refusal itself.
    virtual void commitFromEditor(const QString& name, const QString& value) = 0;
    // The same for a number row's entry, in the row's shown units.
    virtual void commitNumberFromEditor(const QString& name, double value) = 0;
    // The same for the position picked in an indexed choice's list.
    virtual void commitIndexFromEditor(const QString& name, int index) = 0;
};
