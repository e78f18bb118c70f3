#include "schema_variant.h"

#include "core/schema_document.h"

#include <QFile>

QByteArray deliveredTemplate(const QString& file) {
    QFile f(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeVariant(const QString& file, const QString& path,
                  const QList<QPair<QString, QString>>& values) {
    SchemaDocument doc;
    if (!doc.loadData(deliveredTemplate(file)))
        return false;
    for (const auto& [element, value] : values)
        doc.setValue(element, value);
    return doc.write(path);
}
