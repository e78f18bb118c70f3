#include "in_process_drive.h"

#include "fake_transport.h"

#include "core/program_folder.h"
#include "core/schema_types.h"

#include <QPointer>
#include <QTimer>

bool InProcessDrive::setup(int protocol, quint8 address, const QString& type, int size) {
    RegisterMap map;
    if (!map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"))))
        return false;
    DriveModel::Identity identity;
    for (SchemaType t : SchemaTypes::creatable) {
        if (SchemaTypes::shortName(t) == type)
            identity.schemaType = t;
    }
    identity.powerSize = size;
    m_model.setup(map, identity);
    m_slave = std::make_unique<ModbusSlave>(&m_model, protocol, address);
    return true;
}

void InProcessDrive::attach(FakeTransport* transport, int answerDelayMs) {
    QPointer<FakeTransport> t(transport);
    transport->setResponder([this, t, answerDelayMs](const QByteArray& request) {
        QVector<ModbusSlave::Reply> replies = m_slave->feed(request);
        replies += m_slave->endOfFrame();
        for (const ModbusSlave::Reply& r : replies) {
            QTimer::singleShot(answerDelayMs + r.extraDelayMs, Qt::PreciseTimer, t, [t, r] {
                if (!t)
                    return;
                t->markAnswered();
                t->deliver(r.frame);
            });
        }
    });
}
