#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A delivered template of SysFiles, as bytes; empty when it cannot be read.
QByteArray deliveredTemplate(const QString& file);
// A delivered template with some values changed, written to path.
bool writeVariant(const QString& file, const QString& path,
                  const QList<QPair<QString, QString>>& values);
