#pragma once

#include <QString>
#include <QStringList>

// What the drive link needs of a schema's parameters besides the document: the rows it brings
// up to date after values arrived, and the edited marks of deferred writing. The parameter
// editor implements it; the link never sees a tree or a widget.
class ParameterStore {
public:
    virtual ~ParameterStore() = default;

    // A read brought the drive's value of this name into the document: the row shows it and
    // the rules that follow a drive value run. Nothing is sent.
    virtual void takeReadBack(const QString& name) = 0;
    // The document's value of this name was changed by the link (an edit held for a chain is
    // put back): the row shows it.
    virtual void showValue(const QString& name) = 0;
    // Every row from the document again, with its rules (after a receive).
    virtual void showAll() = 0;

    // Edited marks: element names in tree order.
    virtual QStringList editedNames() const = 0;
    virtual void setEdited(const QString& name, bool edited) = 0;
    virtual void clearEdited() = 0;
};
