#include "document_encoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace DocumentEncoding {

namespace {

const QRegularExpression& encodingPattern() {
    static const QRegularExpression pattern(
        QString::fromLatin1("encoding\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    return pattern;
}

} // namespace

QString fromDeclaration(const QString& declarationData) {
    const QRegularExpressionMatch match = encodingPattern().match(declarationData);
    if (!match.hasMatch())
        return QString();
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

QString withEncoding(const QString& declarationData, const QString& encoding) {
    const QString pair = QStringLiteral("encoding=\"%1\"").arg(encoding);
    const QRegularExpressionMatch match = encodingPattern().match(declarationData);
    if (!match.hasMatch()) {
        // The encoding comes after the version and before "standalone".
        const qsizetype standalone = declarationData.indexOf(QLatin1String("standalone"));
        if (standalone < 0)
            return declarationData.trimmed() + QLatin1Char(' ') + pair;
        QString data = declarationData;
        return data.insert(standalone, pair + QLatin1Char(' '));
    }
    QString data = declarationData;
    return data.replace(match.capturedStart(), match.capturedLength(), pair);
}

std::optional<QByteArray> encode(const QString& text, const QString& encoding) {
    const QByteArray name = encoding.trimmed().toLatin1();
    const std::optional<QStringConverter::Encoding> unicode =
        QStringConverter::encodingForName(name.constData());
    if (unicode && *unicode != QStringConverter::Latin1 && *unicode != QStringConverter::System) {
        // A generic UTF-16 or UTF-32 name leaves the byte order to a byte order mark.
        const bool generic = name.compare("UTF-16", Qt::CaseInsensitive) == 0 ||
                             name.compare("UTF-32", Qt::CaseInsensitive) == 0;
        QStringEncoder encoder(*unicode, generic ? QStringConverter::Flag::WriteBom
                                                 : QStringConverter::Flag::Default);
        QByteArray bytes = encoder.encode(text);
        if (encoder.hasError())
            return std::nullopt;
        return bytes;
    }
    QStringEncoder encoder(name.constData());
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    // An encoder may stand in a substitute for a character it lacks without saying so: only a
    // text that reads back unchanged is kept in this encoding.
    QStringDecoder decoder(name.constData());
    const QString back = decoder.decode(bytes);
    if (decoder.hasError() || back != text)
        return std::nullopt;
    return bytes;
}

} // namespace DocumentEncoding
