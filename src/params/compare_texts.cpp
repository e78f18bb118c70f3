#include "params/compare_texts.h"

#include "core/schema_types.h"

namespace CompareTexts {

QString otherTypeText(const QString& path, int typeB, int typeA) {
    const auto name = [](int code) {
        const QString shortName = SchemaTypes::shortName(SchemaTypes::fromCode(code));
        return shortName.isEmpty() ? QString::number(code) : shortName;
    };
    return QStringLiteral("Схема \"%1\" другого типа (%2, а не %3): сравнивать можно только "
                          "схемы одного типа.")
        .arg(path, name(typeB), name(typeA));
}

QString loadFailedText(const QString& path) {
    return QStringLiteral("Ошибка загрузки схемы из файла \"%1\" !").arg(path);
}

} // namespace CompareTexts
