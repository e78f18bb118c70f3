// Parameter tree figures on the largest delivered template: building both trees, bringing
// every row up to date from the document, and a change of the speed unit. Then opening a
// 10 000-parameter schema (file load and both trees: time and peak memory) and refusing a
// 30 000-deep chain of rows. Prints medians; run from the build's bin/ (targets: build
// < 40 ms, full sync < 10 ms, unit change < 10 ms, large open and refusal < 1 s).
#include "bench_support.h"
#include "core/program_folder.h"
#include "core/schema_document.h"
#include "params/schema_editor.h"

#include <QApplication>
#include <QDomElement>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int runs = 25;

using BenchSupport::median;

using BenchSupport::Figures;
using BenchSupport::Stopwatch;

using BenchSupport::parameterCount;

void report(const char* what, const Figures& f, double target) {
    const double wall = median(f.wall);
    const double cpu = median(f.cpu);
    std::printf("%-30s wall median %7.2f ms (min %6.2f)  cpu median %7.2f ms  target %.0f: %s\n",
                what, wall, *std::min_element(f.wall.begin(), f.wall.end()), cpu, target,
                cpu < target ? "ok" : "SLOW");
}

long statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}
// Lets VmHWM measure from now on (Linux).
bool resetPeakRss() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A schema as large as a user could plausibly have: `parameters` value rows in groups of 25
// under 4 sets of sections, numbers with speed units, limits and steps, choices, flags and
// texts; 100 monitored values.
QByteArray largeSchema(int parameters) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Schema>\n"
                     "<SchemaType>2</SchemaType><PowerSize>4</PowerSize>"
                     "<CurrParamSet>1</CurrParamSet><Units_Nr>0</Units_Nr><Units_Ar>1</Units_Ar>\n"
                     "<Monitor Type=\"0\" Name=\"Монитор\"/>\n";
    for (int i = 0; i < 100; ++i) {
        xml += QStringLiteral("<M%1 Type=\"3\" Name=\"Величина %1\" Unit=\"об/мин\" DecPl=\"1\" "
                              "Parent=\"Monitor\">%2</M%1>\n")
                   .arg(i)
                   .arg(10.5 + i)
                   .toUtf8();
    }
    xml += "<HardRelease>1.0</HardRelease>\n<Init/>\n";
    int group = -1;
    for (int i = 0; i < parameters; ++i) {
        if (i % 25 == 0) {
            ++group;
            if (group % 20 == 0)
                xml += QStringLiteral("<S%1 Type=\"0\" Name=\"Раздел %1\"/>\n")
                           .arg(group / 20)
                           .toUtf8();
            xml += QStringLiteral("<G%1 Type=\"0\" Name=\"Группа %1\" Parent=\"S%2\"/>\n")
                       .arg(group)
                       .arg(group / 20)
                       .toUtf8();
        }
        const QByteArray name = "P" + QByteArray::number(i);
        const QByteArray place = " Parent=\"G" + QByteArray::number(group) + "\" access=\"1\"";
        switch (i % 4) {
        case 0:
            xml += "<" + name + " Type=\"3\" Name=\"Скорость " + name +
                   "\" Unit=\"рад/с\" DecPl=\"0\" Min=\"0\" Max=\"314.159\" Def=\"157.08\"" +
                   place + ">104.72</" + name + ">\n";
            break;
        case 1:
            xml += "<" + name + " Type=\"3\" Name=\"Коэффициент " + name +
                   "\" DecPl=\"2\" Min=\"-10\" Max=\"10\" Dimen=\"0.05\" Def=\"1\"" + place +
                   ">1.25</" + name + ">\n";
            break;
        case 2:
            xml += "<" + name + " Type=\"5\" Name=\"Режим " + name +
                   "\" Items=\"Выкл;Вкл;Авто;Ручной\"" + place + ">2</" + name + ">\n";
            break;
        default:
            xml += "<" + name + " Type=\"" + (i % 8 == 3 ? "1" : "4") + "\" Name=\"Признак " +
                   name + "\"" + place + ">1</" + name + ">\n";
            break;
        }
    }
    return xml + "</Schema></Document>\n";
}

// Opens the large schema from a file as the window does (document, then both trees); ten runs,
// and the peak memory of the first above what the process held before.
bool timeLargeSchema() {
    constexpr int parameters = 10000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xml"));
    const QByteArray xml = largeSchema(parameters);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return false;
    file.close();
    Figures load;
    Figures trees;
    Figures total;
    long before = -1;
    long peak = -1;
    int rows = 0;
    for (int run = 0; run < 10; ++run) {
        const bool measureMemory = run == 0 && resetPeakRss();
        if (measureMemory)
            before = statusKiB("VmRSS:");
        Stopwatch timer;
        timer.restart();
        SchemaDocument doc;
        QString error;
        if (!doc.load(path, &error)) {
            std::fprintf(stderr, "large schema: %s\n", qPrintable(error));
            return false;
        }
        timer.stopInto(&load);
        Stopwatch treeTimer;
        treeTimer.restart();
        SchemaEditor editor(&doc, doc.schemaType());
        if (!editor.build(&error)) {
            std::fprintf(stderr, "large schema build: %s\n", qPrintable(error));
            return false;
        }
        treeTimer.stopInto(&trees);
        timer.stopInto(&total);
        if (measureMemory)
            peak = statusKiB("VmHWM:");
        rows = parameterCount(doc);
    }
    std::printf("schema of %d parameter elements (%d with groups and monitored values), %lld "
                "bytes\n",
                parameters, rows, (long long)xml.size());
    report("open: load + both trees", total, 1000);
    report("  load", load, 1000);
    report("  both trees", trees, 1000);
    if (peak >= 0)
        std::printf("peak memory of one open: %ld KiB, %ld KiB above the %ld KiB before\n", peak,
                    peak - before, before);
    return true;
}

// A chain of rows each the child of the one before: load and build until it is refused.
bool timeDeepChain() {
    constexpr int depth = 30000;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Schema>\n"
                     "<SchemaType>2</SchemaType><Monitor Type=\"0\"/><HardRelease/><Init/>\n"
                     "<C0 Type=\"0\"/>\n";
    for (int i = 1; i <= depth; ++i) {
        xml += "<C" + QByteArray::number(i) + " Type=\"4\" Parent=\"C" + QByteArray::number(i - 1) +
               "\">v</C" + QByteArray::number(i) + ">\n";
    }
    xml += "</Schema></Document>\n";
    Figures refuse;
    for (int run = 0; run < runs; ++run) {
        Stopwatch timer;
        timer.restart();
        SchemaDocument doc;
        QString error;
        const bool refused =
            !doc.loadData(xml, &error) || !SchemaEditor(&doc, doc.schemaType()).build(&error);
        timer.stopInto(&refuse);
        if (!refused) {
            std::fprintf(stderr, "a chain of %d rows was not refused\n", depth);
            return false;
        }
    }
    std::printf("chain of %d rows, %lld bytes\n", depth, (long long)xml.size());
    report("refused (load + build)", refuse, 1000);
    return true;
}

// The elements of the document's body that are rows of a tree.
QStringList parameterNames(const SchemaDocument& doc) {
    QStringList names;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.hasAttribute(QStringLiteral("Type")))
            names << e.tagName();
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    const BenchSupport::Template largestTemplate = BenchSupport::largestTemplate();
    const QByteArray& largest = largestTemplate.xml;
    const QString& largestName = largestTemplate.name;
    const int largestCount = largestTemplate.parameters;
    if (largest.isEmpty()) {
        std::fprintf(stderr, "no template found in %s\n",
                     qPrintable(ProgramFolder::sysFile(QString())));
        return 1;
    }
    std::printf("template %s: %d parameter elements, %d runs each\n", qPrintable(largestName),
                largestCount, runs);

    Figures build;
    Figures sync;
    Figures unitChange;
    for (int run = 0; run < runs; ++run) {
        SchemaDocument doc;
        doc.loadData(largest);
        SchemaEditor editor(&doc, doc.schemaType());
        Stopwatch timer;
        timer.restart();
        QString error;
        if (!editor.build(&error)) {
            std::fprintf(stderr, "build failed: %s\n", qPrintable(error));
            return 1;
        }
        timer.stopInto(&build);

        // Every row of both trees, as after a transfer wrote the whole document.
        const QStringList names = parameterNames(doc);
        timer.restart();
        int changed = 0;
        for (const QString& name : names) {
            const TreeKind kind =
                editor.findRow(TreeKind::Main, name) ? TreeKind::Main : TreeKind::Monitor;
            changed += editor.syncRowFromXml(kind, name) ? 1 : 0;
        }
        timer.stopInto(&sync);
        if (run == 0)
            std::printf("full sync: %lld rows, %d reported changed\n",
                        static_cast<long long>(names.size()), changed);

        const QString unit = run % 2 ? QStringLiteral("об/мин") : QStringLiteral("рад/с");
        timer.restart();
        if (!editor.commitValue(TreeKind::Main, QStringLiteral("Units_Nr"), CommitFrom::User,
                                unit)) {
            std::fprintf(stderr, "Units_Nr commit failed\n");
            return 1;
        }
        timer.stopInto(&unitChange);
    }
    report("build both trees", build, 40);
    report("SyncRowFromXml over all rows", sync, 10);
    report("Units_Nr change", unitChange, 10);
    return timeLargeSchema() && timeDeepChain() ? 0 : 1;
}
