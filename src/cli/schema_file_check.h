#pragma once

#include <QString>
#include <QtGlobal>

// What a command-line command checks before it reads a schema file: only a regular file (a
// FIFO would block, /dev/zero never ends) and only up to a size no schema reaches, so that
// memory stays in proportion to real schemas.
namespace SchemaFileCheck {

// The largest delivered template is about 130 KiB and a schema holds what its template holds;
// 4 MiB leaves room for thirty times that (and loads within a few hundred MB).
constexpr qint64 MaxBytes = 4 * 1024 * 1024;

// Empty when the file may be read; otherwise why not, as one line for the user.
QString problem(const QString& path);

QString notRegularText(const QString& path);
QString tooLargeText(const QString& path, qint64 size);

} // namespace SchemaFileCheck
