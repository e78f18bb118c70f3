#pragma once

#include "params/drive_seam.h"

#include <QStringList>

// Records what the editor asks of the drive link.
class FakeDriveSeam : public DriveSeam {
public:
    bool online = true;
    bool immediate = true;
    QStringList written;

    bool isOnline() const override { return online; }
    bool isWritingImmediate() const override { return immediate; }
    void writeParameterNow(const QString& name) override { written << name; }
};
