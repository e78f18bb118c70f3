#include "sim_drive.h"

#include "core/program_folder.h"
#include "core/schema_types.h"
#include "core/xml_nesting.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool SimDrive::setup(const RegisterMap& map, const SimOptions::Drive& drive,
                     const SimOptions& options, QString* error) {
    bool haveTemplate = false;
    if (options.templatePath != QLatin1String("none")) {
        const QString path =
            options.templatePath.isEmpty()
                ? ProgramFolder::sysFile(SchemaTypes::templateFile(drive.schemaType))
                : options.templatePath;
        if (QFileInfo::exists(path)) {
            QString why;
            haveTemplate = templateDoc.load(path, &why);
            if (!haveTemplate)
                std::fputs(QStringLiteral("torvane-drivesim: template %1 ignored: %2\n")
                               .arg(path, why)
                               .toLocal8Bit()
                               .constData(),
                           stderr);
        } else if (!options.templatePath.isEmpty()) {
            *error = QStringLiteral("no template %1").arg(path);
            return false;
        }
    }

    // The template holds one power size's values; a drive of another size starts as a new
    // schema of its size would, with the limits and defaults NodesMaxList gives that size. A
    // file given with --template that is of the drive's size already is taken as it is.
    if (haveTemplate &&
        (options.templatePath.isEmpty() || templateDoc.powerSize() != drive.powerSize)) {
        QString why;
        if (!applyPowerSize(drive.powerSize, &why))
            std::fputs(QStringLiteral("torvane-drivesim: the template's values of size %1 kept: "
                                      "%2\n")
                           .arg(templateDoc.powerSize())
                           .arg(why)
                           .toLocal8Bit()
                           .constData(),
                       stderr);
    }

    DriveModel::Identity identity;
    identity.schemaType = drive.schemaType;
    identity.powerSize = drive.powerSize;
    if (!options.firmware.isEmpty()) {
        identity.firmware = options.firmware;
    } else if (haveTemplate) {
        // "VIC-032-060315": the firmware is what follows the second hyphen.
        const QString release = templateDoc.value(QStringLiteral("SoftRelease"));
        if (release.count(QLatin1Char('-')) >= 2)
            identity.firmware = release.section(QLatin1Char('-'), 2);
    }
    model.setup(map, identity, haveTemplate ? &templateDoc : nullptr);
    return true;
}

bool SimDrive::applyPowerSize(int powerSize, QString* error) {
    const QString path = ProgramFolder::sysFile(QStringLiteral("NodesMaxList.xml"));
    QFile file(path);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QDomDocument nodes;
    if (data.isEmpty() || !XmlNesting::withinBound(data) || !nodes.setContent(data)) {
        *error = QStringLiteral("%1 not read").arg(path);
        return false;
    }
    if (!templateDoc.applyNodesMaxList(nodes, powerSize, error))
        return false;
    templateDoc.setPowerSize(powerSize);
    return true;
}
