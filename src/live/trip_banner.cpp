#include "trip_banner.h"

TripBanner::TripBanner(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("TripBanner"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral(
        "QLabel { background-color: #c62828; color: white; font-weight: bold; padding: 4px; }"));
    hide();
}

void TripBanner::showTrips(const QStringList& trips) {
    setText(trips.join(QStringLiteral("; ")));
    setVisible(!trips.isEmpty());
}
