// Spreadsheet export figures on the largest delivered template: the parameter tree (every row,
// as the export opens every group) and the heading block into a workbook, the workbook encoded,
// and the file written. Prints medians; run from the build's bin/ (target: write < 100 ms).
#include "app/tree_export.h"
#include "core/program_folder.h"
#include "core/schema_document.h"
#include "core/xls_writer.h"
#include "schema/param_tree.h"
#include "schema/schema_editor.h"

#include <QApplication>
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Wall-clock and processor time: on a shared machine the processor time is the steadier one.
struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
};

struct Stopwatch {
    QElapsedTimer wall;
    std::clock_t cpu = 0;
    void restart() {
        cpu = std::clock();
        wall.restart();
    }
    void stopInto(Figures* f) const {
        f->wall.push_back(wall.nsecsElapsed() / 1e6);
        f->cpu.push_back(1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC);
    }
};

void report(const char* what, const Figures& f, double target) {
    const double wall = median(f.wall);
    const double cpu = median(f.cpu);
    std::printf("%-30s wall median %7.2f ms (min %6.2f)  cpu median %7.2f ms", what, wall,
                *std::min_element(f.wall.begin(), f.wall.end()), cpu);
    if (target > 0)
        std::printf("  target %.0f: %s", target, cpu < target ? "ok" : "SLOW");
    std::printf("\n");
}

int parameterCount(const SchemaDocument& doc) {
    int count = 0;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        count += e.hasAttribute(QStringLiteral("Type")) ? 1 : 0;
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    QByteArray largest;
    QString largestName;
    int largestCount = 0;
    for (const char* file : {"def_SIO.stp", "def_VIC.stp", "def_VSC.stp", "def_VIO.stp"}) {
        QFile f(ProgramFolder::sysFile(QLatin1String(file)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray xml = f.readAll();
        SchemaDocument doc;
        if (!doc.loadData(xml))
            continue;
        const int count = parameterCount(doc);
        if (count > largestCount) {
            largest = xml;
            largestName = QLatin1String(file);
            largestCount = count;
        }
    }
    if (largest.isEmpty()) {
        std::fprintf(stderr, "no template found in %s\n",
                     qPrintable(ProgramFolder::sysFile(QString())));
        return 1;
    }
    SchemaDocument doc;
    doc.loadData(largest);
    SchemaEditor editor(&doc, doc.schemaType());
    QString error;
    if (!editor.build(&error)) {
        std::fprintf(stderr, "build failed: %s\n", qPrintable(error));
        return 1;
    }
    ParamTree* tree = editor.tree(TreeKind::Main);
    tree->collapseAll();
    tree->setColumnHidden(clnEdited, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xls"));

    Figures fill;
    Figures encode;
    Figures save;
    Figures total;
    qint64 size = 0;
    for (int run = 0; run < runs; ++run) {
        Stopwatch all;
        all.restart();
        Stopwatch step;
        step.restart();
        XlsWorkbook book;
        book.setSheetName(QStringLiteral("def_VIC"));
        for (int row = 1; row <= 6; ++row)
            book.setText(row, 1, QStringLiteral("Строка заголовка %1").arg(row));
        book.addOutline(1, 1, 6, 9);
        exportTree(*tree, book, 8);
        step.stopInto(&fill);
        step.restart();
        const QByteArray bytes = book.toBytes();
        step.stopInto(&encode);
        step.restart();
        if (!book.save(path, &error)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            return 1;
        }
        step.stopInto(&save);
        all.stopInto(&total);
        size = bytes.size();
    }
    std::printf("template %s: %d tree rows, file %lld bytes, %d runs each\n",
                qPrintable(largestName), tree->rowCount(), static_cast<long long>(size), runs);
    report("tree into workbook", fill, 0);
    report("encode workbook", encode, 0);
    report("encode and write file", save, 0);
    report("export in all", total, 100);
    return 0;
}
