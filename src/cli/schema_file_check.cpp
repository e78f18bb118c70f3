#include "schema_file_check.h"

#include <QFileInfo>

namespace SchemaFileCheck {

QString notRegularText(const QString& path) {
    return QStringLiteral("\"%1\" не является обычным файлом.").arg(path);
}

QString tooLargeText(const QString& path, qint64 size) {
    return QStringLiteral("Файл \"%1\" слишком велик для схемы (%2 байт, допустимо не более %3).")
        .arg(path)
        .arg(size)
        .arg(MaxBytes);
}

QString problem(const QString& path) {
    const QFileInfo info(path);
    // A missing file is left to the loader, which names it as it does in the window.
    if (!info.exists())
        return QString();
    // isFile() follows links and is false for directories, FIFOs, sockets and devices.
    if (!info.isFile())
        return notRegularText(path);
    if (info.size() > MaxBytes)
        return tooLargeText(path, info.size());
    return QString();
}

} // namespace SchemaFileCheck
