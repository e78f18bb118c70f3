#include "unbuilt_commands.h"

#include "core/message_sink.h"

#include <QAction>

namespace UnbuiltCommands {

QString message(const QString& caption) {
    return QStringLiteral("Функция \"%1\" ещё не реализована в этой версии.").arg(caption);
}

void announce(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        QObject::connect(action, &QAction::triggered, action, [action] {
            // The caption as the menu shows it, without its accelerator mark.
            messages().information(message(action->text().remove(QLatin1Char('&'))));
        });
    }
}

} // namespace UnbuiltCommands
