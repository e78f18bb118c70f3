#include "sim_drive.h"

#include "core/program_folder.h"
#include "core/schema_types.h"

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
