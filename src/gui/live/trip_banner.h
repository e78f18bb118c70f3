#pragma once

#include <QLabel>
#include <QStringList>

// A coloured strip above a schema window's pages while the drive reports a trip: the trips as
// the status panel names them. It goes away with the first status line that reports none.
// When the status is no longer current (the line lost, disconnected) the last trips stay, grey.
class TripBanner : public QLabel {
    Q_OBJECT
public:
    explicit TripBanner(QWidget* parent = nullptr);

    void showTrips(const QStringList& trips, bool current = true);
    bool isCurrent() const { return m_current; }

private:
    bool m_current = true;
};
