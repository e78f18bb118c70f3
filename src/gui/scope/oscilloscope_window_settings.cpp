// What the oscilloscope window keeps in the user's settings store between sessions.
#include "gui/scope/oscilloscope_window.h"

#include "gui/scope/osc_colours.h"
#include "gui/scope/osc_knob.h"
#include "gui/scope/osc_scale_field.h"
#include "gui/scope/oscilloscope_panel.h"
#include "scope/osc_delta_t.h"
#include "scope/osc_variables.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QSlider>

namespace {

using Panel = OscilloscopePanel;
using SyncMode = OscilloscopePanelSyncMode;

// One stored property of the display panel, read and written as a QVariant.
struct PanelSetting {
    const char* key;
    QVariant (*get)(const Panel&);
    void (*set)(Panel&, const QVariant&);
};

QColor colourFrom(const QVariant& v) {
    return OscColours::fromText(v.toString());
}

const PanelSetting panelSettings[] = {
    {"Oscilloscope.AutoReducing", [](const Panel& p) { return QVariant(p.autoReducing()); },
     [](Panel& p, const QVariant& v) { p.setAutoReducing(v.toBool()); }},
    {"Oscilloscope.BevelColor", [](const Panel& p) { return QVariant(p.bevelColor().name()); },
     [](Panel& p, const QVariant& v) {
         if (colourFrom(v).isValid())
             p.setBevelColor(colourFrom(v));
     }},
    {"Oscilloscope.Color", [](const Panel& p) { return QVariant(p.color().name()); },
     [](Panel& p, const QVariant& v) {
         if (colourFrom(v).isValid())
             p.setColor(colourFrom(v));
     }},
    {"Oscilloscope.ColorOfGrid", [](const Panel& p) { return QVariant(p.colorOfGrid().name()); },
     [](Panel& p, const QVariant& v) {
         if (colourFrom(v).isValid())
             p.setColorOfGrid(colourFrom(v));
     }},
    {"Oscilloscope.FocusRectPercent", [](const Panel& p) { return QVariant(p.focusRectPercent()); },
     [](Panel& p, const QVariant& v) { p.setFocusRectPercent(v.toInt()); }},
    {"Oscilloscope.GridHParts", [](const Panel& p) { return QVariant(p.gridHParts()); },
     [](Panel& p, const QVariant& v) { p.setGridHParts(v.toInt()); }},
    {"Oscilloscope.GridVParts", [](const Panel& p) { return QVariant(p.gridVParts()); },
     [](Panel& p, const QVariant& v) { p.setGridVParts(v.toInt()); }},
    {"Oscilloscope.LightCoeff", [](const Panel& p) { return QVariant(p.lightCoeff()); },
     [](Panel& p, const QVariant& v) { p.setLightCoeff(v.toDouble()); }},
    {"Oscilloscope.Sensitivity", [](const Panel& p) { return QVariant(p.sensitivity()); },
     [](Panel& p, const QVariant& v) { p.setSensitivity(v.toDouble()); }},
    {"Oscilloscope.ShowFocusRect", [](const Panel& p) { return QVariant(p.showFocusRect()); },
     [](Panel& p, const QVariant& v) { p.setShowFocusRect(v.toBool()); }},
    {"Oscilloscope.ShowGrid", [](const Panel& p) { return QVariant(p.showGrid()); },
     [](Panel& p, const QVariant& v) { p.setShowGrid(v.toBool()); }},
    {"Oscilloscope.ShowMainTicks", [](const Panel& p) { return QVariant(p.showMainTicks()); },
     [](Panel& p, const QVariant& v) { p.setShowMainTicks(v.toBool()); }},
    {"Oscilloscope.SyncronizingMode",
     [](const Panel& p) { return QVariant(p.syncMode() == SyncMode::Rising ? 0 : 1); },
     [](Panel& p, const QVariant& v) {
         p.setSyncMode(v.toInt() == 0 ? SyncMode::Rising : SyncMode::Falling);
     }},
};

const QString keyDeltaT = QStringLiteral("DeltaT");
const QString keySyncChannel = QStringLiteral("SyncChanel");
const QString keyGeometry = QStringLiteral("Geometry");
const QString keySweepMode = QStringLiteral("SweepMode"); // 0 automatic, 1 waiting for a trigger

QString key(const QObject* component, const char* property) {
    return component->objectName() + QLatin1Char('.') + QLatin1String(property);
}

void restoreColour(QComboBox* box, const QVariant& stored) {
    const QColor colour = OscColours::fromText(stored.toString());
    if (!colour.isValid())
        return;
    int index = box->findData(colour);
    if (index < 0) {
        // A colour of older settings outside the list keeps its swatch, named by its value.
        box->addItem(OscColours::swatch(colour), OscColours::text(colour), colour);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace

void OscilloscopeWindow::restoreSettings(const QSettings& settings) {
    auto value = [&settings](const QString& k) {
        return settings.value(settingsGroup() + QLatin1Char('/') + k);
    };
    for (QComboBox* box : {m_comboA, m_comboB}) {
        const QVariant text = value(key(box, "Text"));
        const int index = text.isValid() ? OscVariables::indexOf(text.toString()) : -1;
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    if (const QVariant v = value(key(m_scaleA, "Text")); v.isValid())
        m_scaleA->setValueText(v.toString());
    if (const QVariant v = value(key(m_scaleB, "Text")); v.isValid())
        m_scaleB->setValueText(v.toString());
    if (const QVariant v = value(key(m_trackBar, "Position")); v.isValid())
        m_trackBar->setValue(v.toInt());
    // The unit captions are stored for older versions; shown, they follow the variable.
    if (const QVariant v = value(key(m_knob1, "IndexSelectData")); v.isValid())
        m_knob1->setSelectedIndex(v.toInt());
    if (const QVariant v = value(key(m_knob2, "IndexSelectData")); v.isValid())
        m_knob2->setSelectedIndex(v.toInt());
    for (const PanelSetting& p : panelSettings) {
        if (const QVariant v = value(QLatin1String(p.key)); v.isValid())
            p.set(*m_panel, v);
    }
    for (QComboBox* box : {m_colourA, m_colourB})
        restoreColour(box, value(key(box, "ColorValue")));
    bool ok = false;
    const double deltaT = value(keyDeltaT).toDouble(&ok);
    m_deltaT = ok ? OscDeltaT::fromStored(deltaT) : OscDeltaT::fallback;
    m_automatic = value(keySweepMode).toInt() != 1;
    m_storedGeometry = value(keyGeometry).toRect();
    // Channel 1 unless the store says otherwise: that channel holds only zeros, so the trace
    // is not synchronised until the user picks channel 0 in the inspector.
    const QVariant sync = value(keySyncChannel);
    m_panel->setSyncChannel(sync.isValid() ? sync.toInt() : 1);
}

void OscilloscopeWindow::saveSettings(QSettings& settings) const {
    settings.beginGroup(settingsGroup());
    settings.setValue(key(m_comboA, "Text"), m_comboA->currentText());
    settings.setValue(key(m_comboB, "Text"), m_comboB->currentText());
    settings.setValue(key(m_scaleA, "Text"), m_scaleA->validText());
    settings.setValue(key(m_scaleB, "Text"), m_scaleB->validText());
    settings.setValue(key(m_trackBar, "Position"), m_trackBar->value());
    settings.setValue(key(m_unitA, "Caption"), m_unitA->text());
    settings.setValue(key(m_unitB, "Caption"), m_unitB->text());
    settings.setValue(key(m_knob1, "IndexSelectData"), m_knob1->selectedIndex());
    settings.setValue(key(m_knob2, "IndexSelectData"), m_knob2->selectedIndex());
    for (const PanelSetting& p : panelSettings)
        settings.setValue(QLatin1String(p.key), p.get(*m_panel));
    for (const QComboBox* box : {m_colourA, m_colourB})
        settings.setValue(key(box, "ColorValue"), box->currentData().value<QColor>().name());
    settings.setValue(keyDeltaT, m_deltaT);
    settings.setValue(keySyncChannel, m_panel->syncChannel());
    settings.setValue(keySweepMode, m_automatic ? 0 : 1);
    settings.setValue(keyGeometry, geometry());
    settings.endGroup();
}
