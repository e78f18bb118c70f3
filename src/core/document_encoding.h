#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The byte encoding a schema file declares, and the bytes of a text in it.
namespace DocumentEncoding {

// The encoding named by the data of an XML declaration ("version='1.0'
// encoding='windows-1251'"); empty when it names none.
QString fromDeclaration(const QString& declarationData);
// The declaration data naming another encoding (the encoding is added when it names none).
QString withEncoding(const QString& declarationData, const QString& encoding);
// The text in that encoding, when the encoding is known and holds every character of the
// text; nothing otherwise. "UTF-16" and "UTF-32" begin with a byte order mark, as XML wants of
// them.
std::optional<QByteArray> encode(const QString& text, const QString& encoding);

} // namespace DocumentEncoding
