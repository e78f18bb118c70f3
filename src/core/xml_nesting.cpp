#include "xml_nesting.h"

#include <QXmlStreamReader>

namespace XmlNesting {

bool withinBound(const QByteArray& data, int maxDepth, QString* error) {
    QXmlStreamReader xml(data);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Stops at the first element too deep, so refusing costs no more than reading
            // down to it.
            if (++depth > maxDepth) {
                if (error) {
                    *error = QStringLiteral("строка %1: элементы вложены глубже %2 уровней")
                                 .arg(xml.lineNumber())
                                 .arg(maxDepth);
                }
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace XmlNesting
