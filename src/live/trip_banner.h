#pragma once

#include <QLabel>
#include <QStringList>

// A coloured strip above a schema window's pages while the drive reports a trip: the trips as
// the status panel names them. It goes away with the first status line that reports none.
class TripBanner : public QLabel {
    Q_OBJECT
public:
    explicit TripBanner(QWidget* parent = nullptr);

    void showTrips(const QStringList& trips);
};
