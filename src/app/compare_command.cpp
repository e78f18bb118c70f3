#include "compare_command.h"

#include "app/compare_commands.h"
#include "schema/compare_model.h"
#include "schema/compare_side.h"
#include "schema/schema_editor.h"

#include <QTextStream>

namespace CompareCommand {

namespace {
const QString option = QStringLiteral("--compare");
} // namespace

QString usageText() {
    return QStringLiteral("Использование: torvane --compare A.xml B.xml");
}

bool isCompareCommand(const QStringList& arguments) {
    return !arguments.isEmpty() && arguments.first() == option;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.size() != 3) {
        err << usageText() << Qt::endl;
        return BadInput;
    }
    const QString& pathA = arguments.at(1);
    const QString& pathB = arguments.at(2);

    CompareSide a;
    QString error;
    if (a.load(pathA, 0, -1, -1, &error) != CompareSide::Status::Ok) {
        err << CompareCommands::loadFailedText(pathA) << Qt::endl;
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
        err << CompareCommands::otherTypeText(pathB, b.refusedType(), a.schemaTypeCode())
            << Qt::endl;
        return BadInput;
    }
    if (status != CompareSide::Status::Ok) {
        err << CompareCommands::loadFailedText(pathB) << Qt::endl;
        if (!error.isEmpty())
            err << error << Qt::endl;
        return BadInput;
    }

    const QVector<CompareModel::Row> rows = CompareModel::compare(a.entries(), b.entries());
    int differences = 0;
    for (const CompareModel::Row& row : rows) {
        if (!row.differs)
            continue;
        ++differences;
        out << row.name << '\t' << row.caption << '\t' << row.unit << '\t' << row.valueA << '\t'
            << row.valueB << '\n';
    }
    out.flush();
    return differences ? Different : Equal;
}

} // namespace CompareCommand
