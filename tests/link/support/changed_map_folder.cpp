/*
 * Builds a temporary program folder whose SysFiles holds copies of the delivered files beside the
 * caller's map, and overrides the program folder with it until the object is destroyed. The
 * override is the constructor's last step, so a failure before it leaves only an error text
 * behind.
 */
#include "changed_map_folder.h"

#include "core/program_folder.h"

#include <QDir>
#include <QFile>

namespace {
const QString mapName = QStringLiteral("Com_Param_Table.xml");
}

QByteArray ChangedMapFolder::deliveredMap() {
    QFile file(ProgramFolder::sysFile(mapName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ChangedMapFolder::ChangedMapFolder(const QByteArray& map) {
    const QDir delivered(ProgramFolder::path() + QStringLiteral("SysFiles"));
    const QString sys = m_dir.path() + QStringLiteral("/SysFiles/");
    if (!m_dir.isValid() || !QDir().mkpath(sys)) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    for (const QString& name : delivered.entryList(QDir::Files)) {
        if (name != mapName && !QFile::copy(delivered.filePath(name), sys + name)) {
            m_error = QStringLiteral("cannot copy ") + name;
            return;
        }
    }
    QFile out(sys + mapName);
    if (!out.open(QIODevice::WriteOnly) || out.write(map) != map.size()) {
        m_error = QStringLiteral("cannot write the map");
        return;
    }
    ProgramFolder::setOverride(m_dir.path());
}

ChangedMapFolder::~ChangedMapFolder() {
    // A failed constructor set no override, so clearing it here would drop one that another object
    // had made.
    if (isValid())
        ProgramFolder::setOverride(QString());
}
