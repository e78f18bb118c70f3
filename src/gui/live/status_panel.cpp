#include "status_panel.h"

#include "gui/live/lamp_picture.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

namespace {

// Room for the texts: the usual ones fit on one line, the longer standing ones (П12, П14) wrap
// onto a second, and a trip's long name is cut.
constexpr int textColumnCharacters = 24;
constexpr int maximumTextLines = 2;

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
    // Lamps first, then the height of a row on one line as the view makes it (П1's text is
    // short), then the texts that wrap.
    showLook(initial);
    m_rowHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    showLook(initial);
    expandAll();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(true);
    setUniformRowHeights(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int StatusPanel::textWidth() const {
    return fontMetrics().averageCharWidth() * textColumnCharacters;
}

int StatusPanel::textRowHeight(const QString& text) const {
    // A one-line row as the view makes it; a text that wraps adds its further lines.
    const int single = m_rowHeight;
    const QRect wrapped =
        fontMetrics().boundingRect(QRect(0, 0, textWidth(), 1 << 16), Qt::TextWordWrap, text);
    const int lines = std::clamp(wrapped.height() / std::max(1, fontMetrics().lineSpacing()), 1,
                                 maximumTextLines);
    return single + (lines - 1) * fontMetrics().lineSpacing();
}

QSize StatusPanel::sizeHint() const {
    int height = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        height += textRowHeight(item->text(TextColumn));
        for (int c = 0; c < item->childCount(); ++c)
            height += textRowHeight(item->child(c)->text(TextColumn));
    }
    // The labels whole, then the lamp and a text of a set number of characters, whatever the
    // texts shown now.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int text = iconSize().width() + 4 * margin + 8 + textWidth();
    const int width = sizeHintForColumn(LabelColumn) + text + indentation() + 2 * frameWidth();
    return {width, height + 2 * frameWidth()};
}

void StatusPanel::setLamp(QTreeWidgetItem* item, StatusLamp lamp) {
    const QString name = QString::fromLatin1(statusLampName(lamp));
    if (item->data(TextColumn, LampRole).toString() == name)
        return;
    item->setData(TextColumn, LampRole, name);
    item->setIcon(TextColumn, QIcon(LampPicture::pixmap(lamp)));
}

void StatusPanel::showLook(const StatusLook& look, bool current) {
    const auto show = [this, current](QTreeWidgetItem* item, StatusLamp lamp, const QString& text) {
        item->setText(TextColumn, text);
        const int height = textRowHeight(text);
        if (m_rowHeight > 0 && height > m_rowHeight)
            item->setSizeHint(TextColumn, QSize(0, height));
        else
            item->setData(TextColumn, Qt::SizeHintRole, QVariant());
        item->setToolTip(TextColumn, text);
        item->setForeground(TextColumn, current ? QBrush() : QBrush(pastTextColor));
        return current ? lamp : lampOff(lamp);
    };
    const int before = sizeHint().height();
    for (int i = 0; i < StatusRowCount && i < topLevelItemCount(); ++i) {
        const StatusRowLook& row = look.rows[std::size_t(i)];
        QTreeWidgetItem* item = topLevelItem(i);
        setLamp(item, show(item, row.lamp, row.text));
        if (row.hasChild && item->childCount() > 0)
            setLamp(item->child(0), show(item->child(0), row.childLamp, row.childText));
    }
    // A text of another length (П14's modes, a trip) may take another number of lines.
    if (sizeHint().height() != before)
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
