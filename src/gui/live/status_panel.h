#pragma once

#include "live/status_look.h"

#include <QTreeWidget>

// The status panel of the "Режимы" page: twelve rows with a label, a lamp and a text, three of
// them with a child row. The lamp's name is kept with its picture (LampRole of the text column).
class StatusPanel : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { LabelColumn = 0, TextColumn = 1 };
    static constexpr int LampRole = Qt::UserRole + 1;

    explicit StatusPanel(QWidget* parent = nullptr);

    // A look that is no longer current (the line lost, disconnected) is shown with every lamp
    // off and its texts grey: the last known state, plainly not live.
    void showLook(const StatusLook& look, bool current = true);
    // The lamp name a row (or its child) shows.
    QString lampName(int row, bool child = false) const;
    QString text(int row, bool child = false) const;

    // Tall enough for every row, never scrolled. The width is fixed: a longer text wraps onto
    // a second line, one longer still (a trip's name) is cut with an ellipsis and shown whole
    // in its tooltip, so that the values beside the panel keep their room.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int textWidth() const;
    // The height of a row showing that text: one line, or two for a text that wraps.
    int textRowHeight(const QString& text) const;
    void setLamp(QTreeWidgetItem* item, StatusLamp lamp);

    int m_rowHeight = 0; // of a row on one line
};
