#pragma once

#include <QList>
#include <QString>

class QAction;

// Commands whose feature this version does not have yet. Rather than doing nothing when
// triggered, each says so; the feature, once built, takes its command off these lists and
// connects its own work.
namespace UnbuiltCommands {

// "Функция "<caption>" ещё не реализована в этой версии." for the command's caption.
QString message(const QString& caption);
// Triggering any of the actions shows its message (information, through the message sink).
void announce(const QList<QAction*>& actions);

} // namespace UnbuiltCommands
