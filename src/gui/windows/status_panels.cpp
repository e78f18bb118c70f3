#include "status_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

namespace {

struct LinkLook {
    StatusPanels::LinkState state;
    const char* text;
    const char* style;
};

const LinkLook linkLooks[] = {
    {StatusPanels::LinkState::Offline, "OFFLINE", "color: rgb(220,0,0); font-weight: bold;"},
    {StatusPanels::LinkState::Connecting, "CONNECTING", "color: rgb(0,0,255);"},
    {StatusPanels::LinkState::Online, "ONLINE", "color: rgb(0,0,255);"},
};

QLabel* makePanel(QStatusBar* bar, int minimumWidth, int stretch = 0) {
    auto* label = new QLabel(bar);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setMinimumWidth(minimumWidth);
    label->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(label, stretch);
    return label;
}

} // namespace

StatusPanels::StatusPanels(QStatusBar* bar) : QObject(bar) {
    bar->setSizeGripEnabled(true);
    m_linkLabel = makePanel(bar, 90);
    m_linkLabel->setAlignment(Qt::AlignCenter);

    m_lamps = makePanel(bar, 44);
    auto* lampLayout = new QHBoxLayout(m_lamps);
    lampLayout->setContentsMargins(6, 1, 6, 1);
    lampLayout->setSpacing(4);
    m_txLabel = new QLabel(m_lamps);
    m_rxLabel = new QLabel(m_lamps);
    m_txLabel->setToolTip(QStringLiteral("TX"));
    m_rxLabel->setToolTip(QStringLiteral("RX"));
    lampLayout->addWidget(m_txLabel);
    lampLayout->addWidget(m_rxLabel);

    m_access = makePanel(bar, 220);
    m_type = makePanel(bar, 170);
    m_paramSet = makePanel(bar, 210);
    m_hint = makePanel(bar, 100, 1);
    // A long hint or parameter path is cut, never widens the window.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    setLinkState(LinkState::Offline);
    setTxLamp(Lamp::GreenOff);
    setRxLamp(Lamp::GreenOff);
    m_type->setText(QStringLiteral("Тип схемы:"));
    m_paramSet->setText(QStringLiteral("Активный набор параметров: "));
}

void StatusPanels::setLinkState(LinkState state) {
    m_link = state;
    for (const LinkLook& look : linkLooks) {
        if (look.state == state) {
            m_linkLabel->setText(QString::fromLatin1(look.text));
            m_linkLabel->setStyleSheet(QString::fromLatin1(look.style));
        }
    }
}

void StatusPanels::setTxLamp(Lamp lamp) {
    m_tx = lamp;
    m_txLabel->setPixmap(LampIcons::pixmap(lamp));
}

void StatusPanels::setRxLamp(Lamp lamp) {
    m_rx = lamp;
    m_rxLabel->setPixmap(LampIcons::pixmap(lamp));
}

void StatusPanels::setAccessText(const QString& text) {
    m_access->setText(text);
}

QString StatusPanels::schemaTypeText(const QString& typeLabel) {
    return QStringLiteral("Тип схемы: ") + typeLabel;
}

QString StatusPanels::activeParamSetText(const QString& set) {
    return QStringLiteral("Активный набор параметров: ") + set;
}

void StatusPanels::setSchemaType(const QString& typeLabel) {
    m_type->setText(schemaTypeText(typeLabel));
}

void StatusPanels::setActiveParamSet(const QString& set) {
    m_paramSet->setText(activeParamSetText(set));
}

void StatusPanels::setHint(const QString& hint) {
    m_hintText = hint;
    showHintPanel();
}

void StatusPanels::setFocusedPath(const QString& path) {
    m_pathText = path;
    showHintPanel();
}

void StatusPanels::showHintPanel() {
    // A command's hint wins while the pointer rests on it; otherwise the panel tells where
    // the focused parameter sits.
    m_hint->setText(m_hintText.isEmpty() ? m_pathText : m_hintText);
}

void StatusPanels::resetSchemaPanels() {
    setLinkState(LinkState::Offline);
    m_type->setText(schemaTypeText(QString()));
    m_paramSet->setText(activeParamSetText(QString()));
    m_pathText.clear();
    showHintPanel();
}

QLabel* StatusPanels::panel(int index) const {
    QLabel* const panels[] = {m_linkLabel, m_lamps, m_access, m_type, m_paramSet, m_hint};
    return index >= 0 && index < 6 ? panels[index] : nullptr;
}

QString StatusPanels::text(int index) const {
    QLabel* label = panel(index);
    return label ? label->text() : QString();
}
