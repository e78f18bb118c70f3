#pragma once

#include "gui/windows/lamp_icons.h"

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

// The six panels of the main window's status line, left to right: link state, the TX and RX
// lamps, access level, schema type, active parameter set, and the hint of the command under
// the pointer (which falls back to the path of the focused parameter).
class StatusPanels : public QObject {
    Q_OBJECT
public:
    enum class LinkState { Offline, Connecting, Online };

    explicit StatusPanels(QStatusBar* bar);

    void setLinkState(LinkState state);
    void setTxLamp(Lamp lamp);
    void setRxLamp(Lamp lamp);
    void setAccessText(const QString& text);
    void setSchemaType(const QString& typeLabel); // "Тип схемы: " + label
    void setActiveParamSet(const QString& set); // "Активный набор параметров: " + set
    void setHint(const QString& hint);
    void setFocusedPath(const QString& path);
    // What the panels show with no schema window: OFFLINE, bare type and set texts.
    void resetSchemaPanels();

    QString text(int panel) const;
    LinkState linkState() const { return m_link; }
    Lamp txLamp() const { return m_tx; }
    Lamp rxLamp() const { return m_rx; }
    QLabel* panel(int index) const;

    static QString schemaTypeText(const QString& typeLabel);
    static QString activeParamSetText(const QString& set);

private:
    void showHintPanel();

    QLabel* m_linkLabel;
    QLabel* m_lamps;
    QLabel* m_txLabel;
    QLabel* m_rxLabel;
    QLabel* m_access;
    QLabel* m_type;
    QLabel* m_paramSet;
    QLabel* m_hint;
    LinkState m_link = LinkState::Offline;
    Lamp m_tx = Lamp::GreenOff;
    Lamp m_rx = Lamp::GreenOff;
    QString m_hintText;
    QString m_pathText;
};
