#include "gui/windows/spreadsheet_export.h"
#include "gui/params/editor_views.h"

#include "core/message_sink.h"
#include "core/program_folder.h"
#include "gui/params/param_tree.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/tree_export.h"
#include "params/schema_editor.h"
#include "xls/xls_writer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The heading block: its cells (row and column from 0) and the block the line goes around.
constexpr int headingColumn = 1;     // B
constexpr int headingFirstRow = 1;   // 2
constexpr int headingLastRow = 6;    // 7
constexpr int headingLastColumn = 9; // J
constexpr int tableFirstRow = 8;     // 9

SpreadsheetExport::Opener& opener() {
    static SpreadsheetExport::Opener installed;
    return installed;
}

QString noApplicationText(const QString& path) {
    return QStringLiteral("Файл \"%1\" записан, но открыть его нечем: не найдено приложение "
                          "для электронных таблиц.")
        .arg(QDir::toNativeSeparators(path));
}

#ifndef Q_OS_WIN
// How long the desktop's opener may take to say whether an application took the file. One
// still running then has found an application that keeps it waiting, and what it says when
// that application ends is not about finding one.
constexpr int openerAnswerMs = 8000;
#endif

bool openWithDesktop(const QString& path) {
#ifdef Q_OS_WIN
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#else
    // Started detached, as QDesktopServices does it, the opener's own failure ("no method
    // available", exit code 3 or 4) would go to stderr unseen: its exit code is what tells. The
    // window does not wait for it; a failure is told when the opener ends.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // Owned by the application, so that it outlives the window that exported.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, path](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         messages().error(noApplicationText(path));
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, path, started](int exitCode, QProcess::ExitStatus status) {
                         const bool failed = status != QProcess::NormalExit || exitCode != 0;
                         if (failed && started.elapsed() < openerAnswerMs)
                             messages().error(noApplicationText(path));
                         process->deleteLater();
                     });
    process->start(opener, {path});
    return true;
#endif
}

// The locale's short date and long time, without the time zone the long form may carry.
QString exportDateText(const QDateTime& when) {
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat.trimmed());
}

} // namespace

namespace SpreadsheetExport {

void setOpener(Opener opener) {
    ::opener() = std::move(opener);
}

QString outputPath(const QString& schemaPath) {
    return ProgramFolder::dataFile(QFileInfo(schemaPath).completeBaseName() +
                                   QStringLiteral(".xls"));
}

XlsWorkbook summary(SchemaWindow& form, const QDateTime& when) {
    XlsWorkbook book;
    book.setSheetName(QFileInfo(form.path()).completeBaseName());

    const struct {
        int row;
        QString text;
    } heading[] = {
        {1, QStringLiteral("Сводная таблица параметров")},
        {2, QStringLiteral("Файл схемы: ") + form.path()},
        {3,
         QStringLiteral("Исполнение ") + SchemaWindow::schemaTypeNames(form.schemaType()).second},
        {4, QStringLiteral("Типоразмер: ") + form.powerSizeText(form.powerSize())},
        {5, QStringLiteral("Версия ПО: ") + form.schemaValue(QStringLiteral("HardRelease"))},
        {6, QStringLiteral("Дата экспорта: ") + exportDateText(when)},
    };
    for (const auto& line : heading)
        book.setText(line.row, headingColumn, line.text);
    XlsWorkbook::CellFormat* title = book.format(headingFirstRow, headingColumn);
    title->fontPoints = 12;
    title->bold = true;
    book.format(headingLastRow, headingColumn + 1)->alignLeft = true;
    book.addOutline(headingFirstRow, headingColumn, headingLastRow, headingLastColumn);

    if (form.editor()) {
        if (const ParamTree* tree = EditorViews::of(form.editor())->tree(TreeKind::Main))
            exportTree(*tree, book, tableFirstRow);
    }
    // On paper the table is read across: every column on one page, the column captions on
    // top of each page.
    book.setLandscape(true);
    book.setFitToPageWidth(true);
    book.setRepeatedRows(tableFirstRow, tableFirstRow);
    book.setSelectedCell(0, 0);
    return book;
}

bool run(SchemaWindow& form) {
    form.setCurrentPage(SchemaWindow::ParamsPage);
    const QString path = outputPath(form.path());

    ParamTree* tree =
        form.editor() ? EditorViews::of(form.editor())->tree(TreeKind::Main) : nullptr;
    if (tree)
        tree->setColumnHidden(clnEdited, true);
    const XlsWorkbook book = summary(form, QDateTime::currentDateTime());
    // The mark column comes back whatever happens next.
    if (tree)
        tree->setColumnHidden(clnEdited, false);

    QString reason;
    if (!book.save(path, &reason)) {
        messages().error(QStringLiteral("Не удалось записать файл \"%1\".\n%2").arg(path, reason));
        return false;
    }
    const Opener& open = ::opener() ? ::opener() : Opener(openWithDesktop);
    if (!open(path)) {
        messages().error(noApplicationText(path));
        return false;
    }
    return true;
}

} // namespace SpreadsheetExport
