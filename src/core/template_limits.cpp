#include "template_limits.h"

#include "core/number_text.h"
#include "core/program_folder.h"
#include "core/schema_document.h"

#include <QDomElement>

namespace {

std::optional<double> limit(const QDomElement& e, const QString& attribute) {
    const QString text = e.attribute(attribute).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = NumberText::toNumber(text, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

TemplateLimits TemplateLimits::forSchema(SchemaType type, int powerSize,
                                         const QDomDocument& nodes) {
    if (!SchemaTypes::isCreatable(type))
        return {};
    SchemaDocument doc;
    if (!doc.load(ProgramFolder::sysFile(SchemaTypes::templateFile(type))))
        return {};
    // A size the list does not know keeps the template's own limits.
    if (powerSize >= 1)
        doc.applyNodesMaxList(nodes, powerSize);
    return fromDocument(doc);
}

TemplateLimits TemplateLimits::fromDocument(const SchemaDocument& doc) {
    TemplateLimits limits;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!e.hasAttribute(QStringLiteral("Type")))
            continue;
        Entry entry;
        entry.type = ValueTypes::fromCode(e.attribute(QStringLiteral("Type")).toInt());
        entry.min = limit(e, QStringLiteral("Min"));
        entry.max = limit(e, QStringLiteral("Max"));
        if (ValueTypes::isChoice(entry.type))
            entry.items = itemsOf(e.attribute(QStringLiteral("Items")));
        limits.m_entries.insert(e.tagName(), entry);
    }
    return limits;
}

const TemplateLimits::Entry* TemplateLimits::find(const QString& name) const {
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? nullptr : &*it;
}

QStringList TemplateLimits::itemsOf(const QString& items) {
    return items.isEmpty() ? QStringList() : items.split(QLatin1Char(';'));
}
