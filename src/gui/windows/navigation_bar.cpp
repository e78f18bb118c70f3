#include "navigation_bar.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const char* const barStyle =
    "NavigationBar, #NavigationContent { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 rgb(214, 227, 245), stop:1 rgb(186, 205, 235)); border: none; }"
    "QToolButton#NavigationHeader { color: white; font-weight: bold; text-align: left;"
    " padding: 5px 8px; border: 1px solid rgb(60, 100, 170); border-radius: 3px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(96, 148, 218),"
    " stop:1 rgb(52, 100, 178)); }"
    "#NavigationBody { background: rgb(240, 245, 252); border: 1px solid rgb(160, 185, 220);"
    " border-top: none; }"
    "QToolButton#NavigationHeader:focus { border: 1px dashed white; }"
    "QPushButton#NavigationLink { color: rgb(20, 60, 140); border: 1px solid transparent;"
    " text-align: left; padding: 2px 3px; background: transparent; }"
    "QPushButton#NavigationLink:focus { border: 1px dotted rgb(20, 60, 140);"
    " background: rgb(222, 232, 248); }"
    "QPushButton#NavigationLink:hover { color: rgb(0, 90, 220); text-decoration: underline; }"
    "QPushButton#NavigationLink:disabled { color: rgb(150, 160, 175); }";

} // namespace

NavigationLink::NavigationLink(QAction* action, QWidget* parent)
    : QPushButton(parent), m_action(action) {
    setObjectName(QStringLiteral("NavigationLink"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QPushButton::clicked, action, [action] { action->trigger(); });
    connect(action, &QAction::changed, this, &NavigationLink::follow);
    follow();
}

void NavigationLink::follow() {
    if (!m_action)
        return;
    m_fullText = m_action->text();
    setIcon(m_action->icon());
    setStatusTip(m_action->statusTip());
    setEnabled(m_action->isEnabled());
    setVisible(m_action->isVisible());
    showText();
    updateGeometry();
}

QSize NavigationLink::sizeHint() const {
    // As wide as the whole text on one line, however it is shown now; as high as the lines
    // it is shown on.
    QSize size = QPushButton::sizeHint();
    size.rwidth() += fontMetrics().horizontalAdvance(m_fullText) -
                     fontMetrics().size(Qt::TextShowMnemonic, text()).width();
    return size;
}

QSize NavigationLink::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("Ааааа…")), sizeHint().height()};
}

void NavigationLink::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    showText();
}

QString NavigationLink::wrappedText(const QFontMetrics& metrics, const QString& text, int room) {
    // Word by word onto as many lines as it takes; only a word longer than a whole line is cut.
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= room) {
            line = longer;
            continue;
        }
        lines << line;
        line = word;
    }
    lines << line;
    for (QString& l : lines)
        l = metrics.elidedText(l, Qt::ElideRight, room);
    return lines.join(QLatin1Char('\n'));
}

void NavigationLink::showText() {
    // The room for the text: the button less its frame and padding, as the style measures
    // them for the whole text.
    const int frame = sizeHint().width() - fontMetrics().horizontalAdvance(m_fullText);
    const QString shown = wrappedText(fontMetrics(), m_fullText, std::max(1, width() - frame));
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
    const bool whole = QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')) == m_fullText;
    const QString hint = m_action ? m_action->statusTip() : QString();
    setToolTip(whole || hint.isEmpty() ? hint : m_fullText + QStringLiteral("\n") + hint);
}

NavigationGroup::NavigationGroup(const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("NavigationHeader"));
    m_header->setText(caption);
    m_header->setCheckable(true);
    m_header->setChecked(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("NavigationBody"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(6, 4, 6, 6);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(m_body);
    connect(m_header, &QToolButton::toggled, this, &NavigationGroup::setExpanded);
}

QString NavigationGroup::caption() const {
    return m_header->text();
}

NavigationLink* NavigationGroup::addLink(QAction* action) {
    auto* link = new NavigationLink(action, m_body);
    m_bodyLayout->addWidget(link);
    m_links.append(link);
    return link;
}

void NavigationGroup::setExpanded(bool expanded) {
    m_header->setChecked(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(expanded);
}

bool NavigationGroup::isExpanded() const {
    return m_header->isChecked();
}

NavigationBar::NavigationBar(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("NavigationContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(8);
    m_layout->addStretch(1);
    setWidget(content);
    setStyleSheet(QString::fromLatin1(barStyle));
    // Long links end in "…" with the whole text in their tooltip, so the bar may be narrow.
    setMinimumWidth(200);
}

NavigationGroup* NavigationBar::addGroup(const QString& caption) {
    auto* group = new NavigationGroup(caption, widget());
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

NavigationGroup* NavigationBar::group(const QString& caption) const {
    for (NavigationGroup* g : m_groups) {
        if (g->caption() == caption)
            return g;
    }
    return nullptr;
}
