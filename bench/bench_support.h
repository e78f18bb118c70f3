#pragma once

// Small helpers the benchmarks share: medians and the largest delivered template.

#include "core/program_folder.h"
#include "core/schema_document.h"

#include <QByteArray>
#include <QDomElement>
#include <QFile>
#include <QString>
#include <algorithm>
#include <vector>

namespace BenchSupport {

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Parameter elements are the body's children that carry a Type.
inline int parameterCount(const SchemaDocument& doc) {
    int count = 0;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        count += e.hasAttribute(QStringLiteral("Type")) ? 1 : 0;
    return count;
}

struct Template {
    QByteArray xml; // empty when no template could be read
    QString name;
    int parameters = 0;
};

// The delivered template with the most parameter elements.
inline Template largestTemplate() {
    Template largest;
    for (const char* file : {"def_SIO.stp", "def_VIC.stp", "def_VSC.stp", "def_VIO.stp"}) {
        QFile f(ProgramFolder::sysFile(QLatin1String(file)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray xml = f.readAll();
        SchemaDocument doc;
        if (!doc.loadData(xml))
            continue;
        const int count = parameterCount(doc);
        if (count > largest.parameters)
            largest = {xml, QLatin1String(file), count};
    }
    return largest;
}

} // namespace BenchSupport
