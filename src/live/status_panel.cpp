#include "status_panel.h"

#include "live/lamp_picture.h"

#include <QHeaderView>
#include <algorithm>

StatusPanel::StatusPanel(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("StatusPanel"));
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    header()->setSectionResizeMode(LabelColumn, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    const StatusLook initial = StatusDecode::initialLook();
    for (const StatusRowLook& row : initial.rows) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(LabelColumn, row.label);
        if (row.hasChild)
            new QTreeWidgetItem(item);
    }
    showLook(initial);
    expandAll();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize StatusPanel::sizeHint() const {
    int rows = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        rows += 1 + topLevelItem(i)->childCount();
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    // Wide enough for the texts shown now: a protection's name is what the user reads.
    const int width = sizeHintForColumn(LabelColumn) + sizeHintForColumn(TextColumn) +
                      indentation() + 2 * frameWidth();
    return {width, rows * rowHeight + 2 * frameWidth()};
}

void StatusPanel::setLamp(QTreeWidgetItem* item, StatusLamp lamp) {
    const QString name = QString::fromLatin1(statusLampName(lamp));
    if (item->data(TextColumn, LampRole).toString() == name)
        return;
    item->setData(TextColumn, LampRole, name);
    item->setIcon(TextColumn, QIcon(LampPicture::pixmap(lamp)));
}

void StatusPanel::showLook(const StatusLook& look) {
    for (int i = 0; i < StatusRowCount && i < topLevelItemCount(); ++i) {
        const StatusRowLook& row = look.rows[std::size_t(i)];
        QTreeWidgetItem* item = topLevelItem(i);
        setLamp(item, row.lamp);
        item->setText(TextColumn, row.text);
        if (row.hasChild && item->childCount() > 0) {
            setLamp(item->child(0), row.childLamp);
            item->child(0)->setText(TextColumn, row.childText);
        }
    }
    updateGeometry();
}

QString StatusPanel::lampName(int row, bool child) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    if (item && child)
        item = item->child(0);
    return item ? item->data(TextColumn, LampRole).toString() : QString();
}

QString StatusPanel::text(int row, bool child) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    if (item && child)
        item = item->child(0);
    return item ? item->text(TextColumn) : QString();
}
