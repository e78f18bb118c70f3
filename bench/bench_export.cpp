// Spreadsheet export figures on the largest delivered template, opened in a schema window: the
// summary workbook (heading block and every tree row, as the export opens every group) built
// from the window, encoded, and written to DataFiles. Prints medians; run from the build's bin/
// (target: the whole write < 100 ms). The written file stays in DataFiles for a look.
#include "bench_support.h"
#include "core/program_folder.h"
#include "core/schema_document.h"
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/schema_window_host.h"
#include "gui/windows/spreadsheet_export.h"
#include "params/schema_editor.h"
#include "xls/xls_writer.h"

#include <QApplication>
#include <QDateTime>
#include <QDomElement>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int runs = 25;

using BenchSupport::median;

using BenchSupport::Figures;
using BenchSupport::Stopwatch;

void report(const char* what, const Figures& f, double target) {
    const double wall = median(f.wall);
    const double cpu = median(f.cpu);
    std::printf("%-30s wall median %7.2f ms (min %6.2f)  cpu median %7.2f ms", what, wall,
                *std::min_element(f.wall.begin(), f.wall.end()), cpu);
    if (target > 0)
        std::printf("  target %.0f: %s", target, cpu < target ? "ok" : "SLOW");
    std::printf("\n");
}

using BenchSupport::parameterCount;

// A schema window standing alone, without the main window.
class LoneHost : public SchemaWindowHost {
public:
    const AccessGrant* accessGrant() const override { return &m_access; }
    void addRecentFile(const QString&) override {}
    bool isOscilloscopeOpen() const override { return false; }
    void closeOscilloscope() override {}
    bool saveSchema(SchemaWindow*) override { return true; }
    QList<int> mainColumnWidths() const override { return {}; }
    void setMainColumnWidths(const QList<int>&) override {}

private:
    AccessGrant m_access;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    const BenchSupport::Template largestTemplate = BenchSupport::largestTemplate();
    const QByteArray& largest = largestTemplate.xml;
    const QString& largestName = largestTemplate.name;
    if (largest.isEmpty()) {
        std::fprintf(stderr, "no template found in %s\n",
                     qPrintable(ProgramFolder::sysFile(QString())));
        return 1;
    }

    // The template as a schema file of its own, opened as the user opens one.
    QTemporaryDir dir;
    const QString schemaPath = dir.filePath(
        QStringLiteral("Экспорт %1.xml").arg(largestName.section(QLatin1Char('.'), 0, 0)));
    {
        QFile f(schemaPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(largest) != largest.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(schemaPath));
            return 1;
        }
    }
    LoneHost host;
    SchemaWindow form(&host, SchemaOrigin::File);
    QString error;
    if (!form.loadSchema(schemaPath, &error)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
        return 1;
    }
    ParamTree* tree = EditorViews::of(form.editor())->tree(TreeKind::Main);
    tree->collapseAll();
    tree->setColumnHidden(clnEdited, true);
    const QString out = SpreadsheetExport::outputPath(schemaPath);

    Figures build;
    Figures encode;
    Figures write;
    Figures total;
    qint64 size = 0;
    for (int run = 0; run < runs; ++run) {
        Stopwatch all;
        all.restart();
        Stopwatch step;
        step.restart();
        const XlsWorkbook book = SpreadsheetExport::summary(form, QDateTime::currentDateTime());
        step.stopInto(&build);
        step.restart();
        const QByteArray bytes = book.toBytes();
        step.stopInto(&encode);
        step.restart();
        if (!book.save(out, &error)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            return 1;
        }
        step.stopInto(&write);
        all.stopInto(&total);
        size = bytes.size();
    }
    tree->setColumnHidden(clnEdited, false);
    std::printf("template %s: %d tree rows, file %lld bytes (%s), %d runs each\n",
                qPrintable(largestName), tree->rowCount(), static_cast<long long>(size),
                qPrintable(out), runs);
    report("workbook from the window", build, 0);
    report("encode workbook", encode, 0);
    report("encode and write file", write, 0);
    report("export write in all", total, 100);
    return 0;
}
