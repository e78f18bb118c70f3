#include "status_panel.h"

#include "live/lamp_picture.h"

#include <QHeaderView>
#include <algorithm>

namespace {

// Room for the texts: the usual ones fit whole, a longer one is cut.
constexpr int textColumnCharacters = 24;

} // namespace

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
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusPanel::sizeHint() const {
    int rows = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        rows += 1 + topLevelItem(i)->childCount();
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    // The labels whole, then the lamp and a text of a set number of characters, whatever the
    // texts shown now.
    const int textWidth =
        iconSize().width() + 12 + fontMetrics().averageCharWidth() * textColumnCharacters;
    const int width = sizeHintForColumn(LabelColumn) + textWidth + indentation() + 2 * frameWidth();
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
        item->setToolTip(TextColumn, row.text);
        if (row.hasChild && item->childCount() > 0) {
            setLamp(item->child(0), row.childLamp);
            item->child(0)->setText(TextColumn, row.childText);
            item->child(0)->setToolTip(TextColumn, row.childText);
        }
    }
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
