// Core figures: loading the delivered register map, looking names up in it, loading, saving and
// reloading a full-size schema template, loading a 10 000-parameter schema (time and peak
// memory), and how long hostile files take to be refused. Prints medians; run from the build's
// bin/.
#include "bench_support.h"
#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using BenchSupport::median;

// A template-like schema: the usual header values and `count` parameter elements carrying
// every attribute a parameter element has.
QByteArray generatedTemplate(const RegisterMap& map, int count) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document>\n<Schema>\n"
                     "<Name>def_VIC.stp</Name><SchemaType>2</SchemaType><PowerSize>4</PowerSize>"
                     "<CreateDate>01.02.2024 10:00:00</CreateDate>"
                     "<ModifyDate>01.02.2024 10:00:00</ModifyDate><CurrParamSet>0</CurrParamSet>\n";
    QStringList names;
    for (const RegisterRow& row : map.rows()) {
        if (!row.isSection() && !names.contains(row.name2))
            names << row.name2;
    }
    for (int i = 0; i < count; ++i) {
        const QString name = i < names.size() ? names[i] : QStringLiteral("Param%1").arg(i);
        const QString prev = i ? QStringLiteral("P%1").arg(i - 1) : QString();
        xml += QStringLiteral("<%1 Type=\"3\" access=\"1\" Name=\"Параметр %2\" Unit=\"об/мин\" "
                              "Def=\"150.5\" Descr=\"Описание параметра %2\" Items=\"\" "
                              "DecPl=\"1\" Min=\"0\" Max=\"3000\" Dimen=\"1\" Parent=\"Group%3\" "
                              "Prev=\"%4\" Next=\"P%5\" RO=\"0\">%6</%1>\n")
                   .arg(name)
                   .arg(i)
                   .arg(i / 20)
                   .arg(prev)
                   .arg(i + 1)
                   .arg(100.25 + i)
                   .toUtf8();
    }
    xml += "</Schema>\n</Document>\n";
    return xml;
}

// Wall time and the process's CPU time of one measured step; on a shared machine the CPU
// time shows the cost of the code itself, the wall time what a user would wait.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart() {
        m_wall.start();
        m_cpu = std::clock();
    }
    void record(std::vector<double>* wallMs, std::vector<double>* cpuMs, double divisor = 1.0) {
        wallMs->push_back(m_wall.nsecsElapsed() / 1e6 / divisor);
        cpuMs->push_back(double(std::clock() - m_cpu) * 1000.0 / CLOCKS_PER_SEC / divisor);
        restart();
    }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu;
};

struct Figure {
    std::vector<double> wall, cpu;
    void record(Stopwatch& watch, double divisor = 1.0) { watch.record(&wall, &cpu, divisor); }
    void print(const char* what, const char* unit, double scale, const char* target) const {
        std::printf("  %-30s median %9.3f %s wall, %9.3f %s CPU over %zu runs%s%s\n", what,
                    median(wall) * scale, unit, median(cpu) * scale, unit, wall.size(),
                    target ? "  target " : "", target ? target : "");
    }
};

// Loads the template, saves it and loads the saved file again, 50 times.
bool timeTemplate(const QString& source, const QString& kind, const QString& target) {
    Figure load, save, loadSave, reload;
    int elements = 0;
    for (int i = 0; i < 50; ++i) {
        Stopwatch watch;
        SchemaDocument doc;
        QString error;
        if (!doc.load(source, &error)) {
            std::fprintf(stderr, "template: %s\n", qPrintable(error));
            return false;
        }
        load.record(watch);
        if (!doc.save(target, &error)) {
            std::fprintf(stderr, "save: %s\n", qPrintable(error));
            return false;
        }
        save.record(watch);
        loadSave.wall.push_back(load.wall.back() + save.wall.back());
        loadSave.cpu.push_back(load.cpu.back() + save.cpu.back());
        SchemaDocument again;
        if (!again.load(target, &error)) {
            std::fprintf(stderr, "reload: %s\n", qPrintable(error));
            return false;
        }
        reload.record(watch);
        elements = again.body().childNodes().count();
    }
    std::printf("template: %s, %d body elements, %lld bytes\n", qPrintable(kind), elements,
                (long long)QFileInfo(source).size());
    loadSave.print("load + save", "ms", 1.0, "< 30 ms");
    load.print("  load", "ms", 1.0, nullptr);
    save.print("  save (synced to disk)", "ms", 1.0, nullptr);
    reload.print("reload of the saved file", "ms", 1.0, nullptr);
    return true;
}

// Peak resident memory of the process in KiB (VmHWM), and a reset of that peak to the current
// resident size, so that one step's peak can be read on its own (Linux only; -1 elsewhere).
long peakRssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
long rssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
bool resetPeakRss() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray nestedSchema(int levels) {
    return "<?xml version=\"1.0\"?>\n<Doc><Schema><SchemaType>2</SchemaType><Description>" +
           QByteArray("<a>").repeated(levels) + "x" + QByteArray("</a>").repeated(levels) +
           "</Description><Init/></Schema></Doc>\n";
}

// Times refusing `data` 20 times; false when it was not refused.
bool timeRefusal(const char* what, const std::function<bool()>& load) {
    Figure refuse;
    for (int i = 0; i < 20; ++i) {
        Stopwatch watch;
        if (load()) {
            std::fprintf(stderr, "%s was not refused\n", what);
            return false;
        }
        refuse.record(watch);
    }
    refuse.print(what, "ms", 1.0, "< 1000 ms");
    return true;
}

// Loads a schema of `count` parameter elements from a file: time over 10 runs and the peak
// memory of one load above what the process held before.
bool timeLargeSchema(const RegisterMap& map, int count, const QString& path) {
    QFile file(path);
    const QByteArray xml = generatedTemplate(map, count);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return false;
    file.close();
    Figure load;
    long peak = -1;
    long before = -1;
    for (int i = 0; i < 10; ++i) {
        const bool measureMemory = i == 0 && resetPeakRss();
        if (measureMemory)
            before = rssKiB();
        Stopwatch watch;
        SchemaDocument doc;
        QString error;
        if (!doc.load(path, &error)) {
            std::fprintf(stderr, "large schema: %s\n", qPrintable(error));
            return false;
        }
        load.record(watch);
        if (measureMemory)
            peak = peakRssKiB();
    }
    std::printf("schema of %d parameter elements, %lld bytes\n", count, (long long)xml.size());
    load.print("load", "ms", 1.0, "< 1000 ms");
    if (peak >= 0)
        std::printf("  %-30s peak %ld KiB, %ld KiB above the %ld KiB before\n",
                    "memory of one load", peak, peak - before, before);
    return true;
}

bool timeHostileFiles(const QString& mapPath) {
    std::printf("refusing hostile files (each must be refused well within a second)\n");
    for (int levels : {5000, 40000}) {
        const QByteArray xml = nestedSchema(levels);
        const QByteArray what = "nesting " + QByteArray::number(levels) + " levels";
        SchemaDocument doc;
        if (!timeRefusal(what.constData(), [&] { return doc.loadData(xml); }))
            return false;
    }
    QFile file(mapPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray delivered = file.readAll();
    // One row broken near the end (nine Flags characters), and every row broken.
    QByteArray oneBroken = delivered;
    oneBroken.remove(oneBroken.lastIndexOf("Flags=\"") + 7, 1);
    QByteArray allBroken = delivered;
    allBroken.replace("IsBit=\"0\"", "IsBit=\"2\"").replace("IsBit=\"1\"", "IsBit=\"2\"");
    RegisterMap map;
    return timeRefusal("map with one broken row", [&] { return map.loadFromData(oneBroken); }) &&
           timeRefusal("map with every row broken", [&] { return map.loadFromData(allBroken); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mapPath = ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"));

    RegisterMap map;
    Figure mapLoad;
    for (int i = 0; i < 200; ++i) {
        Stopwatch watch;
        if (!map.load(mapPath)) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(mapPath));
            return 1;
        }
        mapLoad.record(watch);
    }
    std::printf("register map: %d rows\n", map.size());
    mapLoad.print("load", "ms", 1.0, "< 10 ms");

    QStringList names;
    for (const RegisterRow& row : map.rows())
        names << row.name2;
    Figure lookup;
    long long found = 0;
    const int repeats = 20;
    for (int run = 0; run < 50; ++run) {
        Stopwatch watch;
        for (int rep = 0; rep < repeats; ++rep) {
            for (const QString& name : names)
                found += map.find(name);
        }
        lookup.record(watch, double(repeats) * names.size());
    }
    lookup.print("lookup of every Name2", "ns", 1e6, "< 1000 ns");
    if (found < 0)
        return 1; // keeps the lookups from being optimised away

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString target = dir.filePath(QStringLiteral("saved.xml"));
    const QString delivered = ProgramFolder::sysFile(QStringLiteral("def_VIC.stp"));
    if (QFileInfo::exists(delivered) &&
        !timeTemplate(delivered, QStringLiteral("delivered def_VIC.stp"), target))
        return 1;
    const QString generated = dir.filePath(QStringLiteral("generated.stp"));
    QFile file(generated);
    if (!file.open(QIODevice::WriteOnly) || file.write(generatedTemplate(map, 1000)) < 0)
        return 1;
    file.close();
    if (!timeTemplate(generated, QStringLiteral("generated, 1000 parameter elements"), target))
        return 1;
    if (!timeLargeSchema(map, 10000, dir.filePath(QStringLiteral("large.xml"))))
        return 1;
    return timeHostileFiles(mapPath) ? 0 : 1;
}
