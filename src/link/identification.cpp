#include "identification.h"

#include "core/schema_types.h"

namespace Identification {

QString text(const QVector<int>& registers) {
    QString out;
    for (int i = 0; i < registers.size() && i < RegisterCount; ++i) {
        const int low = registers[i] & 0xFF;
        const int high = (registers[i] >> 8) & 0xFF;
        if (low != 0 && high != 0) {
            out += QChar::fromLatin1(static_cast<char>(low));
            out += QChar::fromLatin1(static_cast<char>(high));
        }
    }
    return out;
}

Result check(const QString& text, SchemaType schemaType, int powerSize) {
    const QString type =
        SchemaTypes::isCreatable(schemaType) ? SchemaTypes::shortName(schemaType) : QString();
    if (type.isEmpty() || text.left(3) != type)
        return Result::WrongType;
    const QString code = SchemaTypes::sizeCode(schemaType, powerSize);
    if (code.isEmpty() || text.mid(4, 3) != code)
        return Result::WrongSize;
    return Result::Match;
}

QString wrongTypeMessage() {
    return QStringLiteral("Тип загруженной схемы и версия программного обеспечения ПЧ не "
                          "совпадают.\rСоединение не может быть установлено!");
}

QString noReleaseMessage() {
    return QStringLiteral("В таблице регистров нет пригодного параметра \"SoftRelease1\": "
                          "версию программного обеспечения ПЧ прочитать нельзя.\rСоединение не "
                          "может быть установлено!");
}

QString wrongSizeMessage() {
    return QStringLiteral("Типоразмер загруженной схемы и Типоразмер программного обеспечения ПЧ "
                          "не совпадают.\rСоединение не может быть установлено!");
}

} // namespace Identification
