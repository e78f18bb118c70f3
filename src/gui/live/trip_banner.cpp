#include "trip_banner.h"

namespace {

const char* const currentStyle =
    "QLabel { background-color: #c62828; color: white; font-weight: bold; padding: 4px; }";
const char* const pastStyle =
    "QLabel { background-color: #8a8a8a; color: white; font-weight: bold; padding: 4px; }";

} // namespace

TripBanner::TripBanner(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("TripBanner"));
    setWordWrap(true);
    setStyleSheet(QLatin1String(currentStyle));
    hide();
}

void TripBanner::showTrips(const QStringList& trips, bool current) {
    setText(trips.join(QStringLiteral("; ")));
    if (current != m_current) {
        m_current = current;
        setStyleSheet(QLatin1String(current ? currentStyle : pastStyle));
        setToolTip(current ? QString() : QStringLiteral("Состояние ПЧ не обновляется"));
    }
    setVisible(!trips.isEmpty());
}
