#pragma once

#include <QString>

// What the parameter editor needs from the drive link of its window. The link layer
// implements it; a window without a seam is offline: edits never reach the drive and set no
// edited marks.
class DriveSeam {
public:
    virtual ~DriveSeam() = default;

    // Connected to the drive.
    virtual bool isOnline() const = 0;
    // Immediate writing ("Отложенная запись параметров" switched off).
    virtual bool isWritingImmediate() const = 0;
    // The value is already in the document; write this one parameter to the drive now.
    virtual void writeParameterNow(const QString& name) = 0;
};
