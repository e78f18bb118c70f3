#include "status_panel.h"

#include "live/lamp_picture.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

namespace {

// The texts a row shows whatever the drive reports: the panel before a status line, and the
// other mode of П14. The column is as wide as the widest of them; a trip's longer name is cut.
QStringList standingTexts() {
    const StatusLook initial = StatusDecode::initialLook();
    std::array<int, StatusRegisterCount> constantPower{};
    constantPower.back() = 0x8;
    QStringList texts;
    for (const StatusLook& look :
         {initial, StatusDecode::decode(constantPower, SchemaType::Vic, initial)}) {
        for (const StatusRowLook& row : look.rows) {
            texts << row.text;
            if (row.hasChild)
                texts << row.childText;
        }
    }
    return texts;
}

// Texts of a state that is no longer current.
const QColor pastTextColor(128, 128, 128);

StatusLamp lampOff(StatusLamp lamp) {
    switch (lamp) {
    case StatusLamp::GreenOn:
        return StatusLamp::GreenOff;
    case StatusLamp::RedOn:
        return StatusLamp::RedOff;
    case StatusLamp::YellowOn:
        return StatusLamp::YellowOff;
    default:
        return lamp;
    }
}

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
    // The labels whole, then the lamp and the widest standing text, whatever the texts shown
    // now.
    static const QStringList texts = standingTexts();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, fontMetrics().horizontalAdvance(text));
    // The lamp, its spacing and the text margins of the item's cell.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int textWidth = iconSize().width() + 4 * margin + 8 + widest;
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

void StatusPanel::showLook(const StatusLook& look, bool current) {
    const auto show = [current](QTreeWidgetItem* item, StatusLamp lamp, const QString& text) {
        item->setText(TextColumn, text);
        item->setToolTip(TextColumn, text);
        item->setForeground(TextColumn, current ? QBrush() : QBrush(pastTextColor));
        return current ? lamp : lampOff(lamp);
    };
    for (int i = 0; i < StatusRowCount && i < topLevelItemCount(); ++i) {
        const StatusRowLook& row = look.rows[std::size_t(i)];
        QTreeWidgetItem* item = topLevelItem(i);
        setLamp(item, show(item, row.lamp, row.text));
        if (row.hasChild && item->childCount() > 0)
            setLamp(item->child(0), show(item->child(0), row.childLamp, row.childText));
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
