#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class SchemaWindow;
class XlsWorkbook;

// "Экспорт в MS Excel": the summary workbook of a schema window's parameter tree. No
// spreadsheet application is driven: the whole workbook, heading block included, is written
// here, and the file is then handed to the desktop's spreadsheet application.
namespace SpreadsheetExport {

// Shows a written file; false when nothing could open it. The desktop's default opener is
// started without waiting for it and tells a failure itself when it ends; it is used until
// another is installed (tests install their own; an empty function restores it).
using Opener = std::function<bool(const QString& path)>;
void setOpener(Opener opener);

// DataFiles/<schema file name with the extension replaced by .xls> in the program folder,
// wherever the schema file lies.
QString outputPath(const QString& schemaPath);

// The workbook: the sheet named after the schema, the heading block in rows 1 to 8 (B2 to B7,
// C7 left aligned, a thin line around B2:J7), the tree from row 9 with the tree's visible
// columns, cell A1 selected; printed landscape, one page wide, the tree's header row on every
// page.
XlsWorkbook summary(SchemaWindow& form, const QDateTime& when);

// The command: the window's "Параметры" page first (the tree brought up to date), the tree
// without its edited-mark column written to outputPath, then the file opened. A file that
// cannot be written, or no application to open it, is told in an error message; false then
// (the desktop's opener tells its failure when it ends, after this has returned true).
// The edited-mark column is shown again in every case.
bool run(SchemaWindow& form);

} // namespace SpreadsheetExport
