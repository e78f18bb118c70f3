#include "compare_command.h"

#include "cli/row_writer.h"
#include "cli/schema_file_check.h"
#include "core/program_folder.h"
#include "core/register_map.h"
#include "params/compare_model.h"
#include "params/compare_side.h"
#include "params/compare_texts.h"
#include "params/schema_editor.h"

#include <QTextStream>

namespace CompareCommand {

namespace {
const QString option = QStringLiteral("--compare");
const QString jsonOption = QStringLiteral("--json");

// A file that is no regular file or larger than any schema is refused before it is read.
bool refused(const QString& path, QTextStream& err) {
    const QString problem = SchemaFileCheck::problem(path);
    if (problem.isEmpty())
        return false;
    err << CompareTexts::loadFailedText(path) << Qt::endl << problem << Qt::endl;
    return true;
}
} // namespace

QString usageText() {
    return QStringLiteral("Использование: torvane --compare [--json] A.xml B.xml");
}

bool isCompareCommand(const QStringList& arguments) {
    return !arguments.isEmpty() && arguments.first() == option;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList files = arguments.mid(1);
    const bool json = files.removeAll(jsonOption) > 0;
    if (files.size() != 2) {
        err << usageText() << Qt::endl;
        return BadInput;
    }
    const QString& pathA = files.at(0);
    const QString& pathB = files.at(1);
    if (refused(pathA, err) || refused(pathB, err))
        return BadInput;

    CompareSide a;
    QString error;
    if (a.load(pathA, 0, -1, -1, &error) != CompareSide::Status::Ok) {
        err << CompareTexts::loadFailedText(pathA) << Qt::endl;
        if (!error.isEmpty())
            err << error << Qt::endl;
        return BadInput;
    }
    const DisplayUnits& units = a.editor()->displayUnits();
    CompareSide b;
    error.clear();
    const CompareSide::Status status =
        b.load(pathB, a.schemaTypeCode(), units.speedIndex, units.angleIndex, &error);
    if (status == CompareSide::Status::OtherType) {
        err << CompareTexts::otherTypeText(pathB, b.refusedType(), a.schemaTypeCode()) << Qt::endl;
        return BadInput;
    }
    if (status != CompareSide::Status::Ok) {
        err << CompareTexts::loadFailedText(pathB) << Qt::endl;
        if (!error.isEmpty())
            err << error << Qt::endl;
        return BadInput;
    }

    // Without the register map numbers still compare, at the schema's decimals.
    RegisterMap map;
    if (map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")))) {
        a.setRegisterMap(&map);
        b.setRegisterMap(&map);
    }
    const QVector<CompareModel::Row> rows = CompareModel::compare(a.entries(), b.entries());
    int differences = 0;
    RowWriter writer(out, {"name", "caption", "unit", "a", "b"}, json);
    for (const CompareModel::Row& row : rows) {
        if (!row.differs)
            continue;
        ++differences;
        writer.write({row.name, row.caption, row.unit, row.valueA, row.valueB});
    }
    out.flush();
    return differences ? Different : Equal;
}

} // namespace CompareCommand
