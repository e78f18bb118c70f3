#include "schema_fixture.h"

#include "params/parameter_row.h"

QByteArray SchemaFixture::xml() const {
    QString text;
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Schema><Body>\n");
    text += QStringLiteral("<Name>test.xml</Name>\n");
    text += QStringLiteral("<SchemaType>%1</SchemaType>\n").arg(SchemaTypes::code(schemaType));
    text += QStringLiteral("<PowerSize>%1</PowerSize>\n").arg(powerSize);
    text += QStringLiteral("<CurrParamSet>%1</CurrParamSet>\n").arg(currParamSet);
    if (!unitsAsRows) {
        text += QStringLiteral("<Units_Nr>%1</Units_Nr>\n").arg(unitsNr);
        text += QStringLiteral("<Units_Ar>%1</Units_Ar>\n").arg(unitsAr);
    }
    text += QStringLiteral("<Monitor Type=\"0\" Name=\"Монитор\"/>\n");
    text += monitor;
    text += QStringLiteral("<HardRelease>1.0</HardRelease>\n<Init/>\n");
    text += QStringLiteral("<Params Type=\"0\" Name=\"Параметры\"/>\n");
    text += main;
    if (unitsAsRows) {
        text += QStringLiteral("<Units_Nr Type=\"5\" Items=\"об/мин;Гц;рад/с\">%1</Units_Nr>\n"
                               "<Units_Ar Type=\"5\" Items=\"рад;гр\">%2</Units_Ar>\n")
                    .arg(unitsNr)
                    .arg(unitsAr);
    }
    text += QStringLiteral("</Body></Schema>\n");
    return text.toUtf8();
}

ParameterRow* BuiltSchema::row(const QString& name, TreeKind kind) const {
    return editor->findRow(kind, name);
}

QString BuiltSchema::cell(const QString& name, int column, TreeKind kind) const {
    const ParameterRow* r = row(name, kind);
    return r ? r->text(column) : QStringLiteral("<no row>");
}

BuiltSchema buildSchemaFromXml(const QByteArray& xml, SchemaType schemaType) {
    BuiltSchema built;
    built.doc = std::make_unique<SchemaDocument>();
    if (!built.doc->loadData(xml, &built.error))
        return built;
    built.editor = std::make_unique<SchemaEditor>(built.doc.get(), schemaType);
    built.ok = built.editor->build(&built.error);
    return built;
}

BuiltSchema buildSchema(const SchemaFixture& fixture) {
    return buildSchemaFromXml(fixture.xml(), fixture.schemaType);
}

QString numberXml(const QString& name, const QString& value, const QString& attributes) {
    return QStringLiteral("<%1 Type=\"3\" %2>%3</%1>\n").arg(name, attributes, value);
}
