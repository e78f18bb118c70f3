// Core figures: loading the delivered register map, looking names up in it, and loading,
// saving and reloading a full-size schema template. Prints medians; run from the build's bin/.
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
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mapPath = ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"));

    // Register map load.
    std::vector<double> loads;
    RegisterMap map;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = map.load(mapPath);
        loads.push_back(timer.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(mapPath));
            return 1;
        }
    }
    std::printf("register map load (%d rows): median %.3f ms over %zu runs (target < 10 ms)\n",
                map.size(), median(loads), loads.size());

    // Lookup of every Name2.
    QStringList names;
    for (const RegisterRow& row : map.rows())
        names << row.name2;
    std::vector<double> perLookup;
    long long found = 0;
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int rep = 0; rep < 20; ++rep) {
            for (const QString& name : names)
                found += map.find(name);
        }
        perLookup.push_back(double(timer.nsecsElapsed()) / (20.0 * names.size()));
    }
    std::printf("lookup by Name2 (%lld): median %.1f ns per lookup over %zu runs (target < 1000 "
                "ns)\n",
                (long long)names.size(), median(perLookup), perLookup.size());
    if (found < 0)
        return 1; // keeps the lookups from being optimised away

    // Template load + save + reload.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QString source = ProgramFolder::sysFile(QStringLiteral("def_VIC.stp"));
    QString kind = QStringLiteral("delivered def_VIC.stp");
    if (!QFileInfo::exists(source)) {
        source = dir.filePath(QStringLiteral("generated.stp"));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(generatedTemplate(map, 1000)) < 0)
            return 1;
        kind = QStringLiteral("generated template, 1000 parameter elements");
    }
    const QString target = dir.filePath(QStringLiteral("saved.xml"));
    std::vector<double> loadSave, reloads;
    int elements = 0;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer timer;
        timer.start();
        SchemaDocument doc;
        QString error;
        if (!doc.load(source, &error) || !doc.save(target, &error)) {
            std::fprintf(stderr, "template: %s\n", qPrintable(error));
            return 1;
        }
        loadSave.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        SchemaDocument again;
        if (!again.load(target, &error)) {
            std::fprintf(stderr, "reload: %s\n", qPrintable(error));
            return 1;
        }
        reloads.push_back(timer.nsecsElapsed() / 1e6);
        elements = again.body().childNodes().count();
    }
    std::printf("template (%s, %d body elements, %lld bytes):\n", qPrintable(kind), elements,
                (long long)QFileInfo(source).size());
    std::printf("  load + save: median %.3f ms over %zu runs (target < 30 ms)\n", median(loadSave),
                loadSave.size());
    std::printf("  reload of the saved file: median %.3f ms\n", median(reloads));
    return 0;
}
