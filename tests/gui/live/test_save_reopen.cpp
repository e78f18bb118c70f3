// A schema filled from the simulated drive (every parameter received, the monitored values
// polled), saved and opened again, shows the same values and holds the same numbers, under
// each speed unit.
#include "core/schema_document.h"
#include "gui/live/live_monitors.h"
#include "gui/params/param_tree.h"
#include "link/connection_settings.h"
#include "params/display_units.h"
#include "params/row_content.h"
#include "params/tree_columns.h"
#include "support/workspace_link.h"

#include <QDomElement>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What a schema shows and holds: per tree and row its value and unit cells, and the text of
// every parameter element.
struct Snapshot {
    QMap<QString, QString> shown;
    QMap<QString, QString> stored;
};

Snapshot snapshotOf(SchemaWorkspace& w) {
    Snapshot s;
    for (TreeKind kind : {TreeKind::Monitor, TreeKind::Main}) {
        const QString prefix =
            kind == TreeKind::Monitor ? QStringLiteral("monitor ") : QStringLiteral("main ");
        for (const ParameterRow* row : w.editor()->rows(kind)->rowsInOrder()) {
            if (!ValueTypes::hasValue(RowContent::type(row)))
                continue;
            s.shown.insert(prefix + RowContent::name(row),
                           row->text(clnValue) + QStringLiteral(" | ") + row->text(clnUnit));
        }
    }
    const QDomElement body =
        w.document().element(QStringLiteral("Monitor")).parentNode().toElement();
    for (QDomElement e = body.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.hasAttribute(QStringLiteral("Type")))
            s.stored.insert(e.tagName(), w.document().value(e.tagName()));
    }
    return s;
}

void expectSame(const QMap<QString, QString>& before, const QMap<QString, QString>& after,
                const char* what) {
    ASSERT_EQ(before.keys(), after.keys()) << what;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        EXPECT_EQ(it.value().toStdString(), after.value(it.key()).toStdString())
            << what << " " << it.key().toStdString();
    }
}

class SaveReopenTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        if (link.link)
            link.link->disconnectDrive();
    }
    WorkspaceLink link;
};

TEST_P(SaveReopenTest, DriveValuesReopenAsShown) {
    const int speedUnit = GetParam();
    QString error;
    ASSERT_TRUE(link.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
    // The drive's own unit setting comes with the receive, and the rows follow it.
    link.sim->ok(QStringLiteral("set Units_Nr %1").arg(speedUnit));
    link.changeSettings([](ConnectionSettings& s) { s.refreshPeriod = 100; });
    link.live->setPages([] { return true; }, [] { return false; });
    ASSERT_TRUE(link.connectAndWait());
    ASSERT_TRUE(link.runTransfer([&] { link.transfer->receiveAll(false); }));
    ASSERT_EQ(link.editor->displayUnits().speedIndex, speedUnit);
    const QString unit = link.editor->findRow(TreeKind::Monitor, "Nr")->text(clnUnit);
    EXPECT_EQ(unit, DisplayUnits::speedUnitText(speedUnit));

    link.sim->ok(QStringLiteral("hold Nr 125"));
    link.sim->ok(QStringLiteral("hold Nr_fr 16384"));
    link.sim->ok(QStringLiteral("hold Zadanie 125"));
    link.sim->ok(QStringLiteral("hold Ar 8192"));
    QSignalSpy decoded(link.live->monitoring(), &Monitoring::decoded);
    link.live->monitoring()->start();
    ASSERT_TRUE(waitUntil([&] { return decoded.count() >= 2; }, 5000));
    link.live->monitoring()->stop();
    link.link->disconnectDrive();
    // The polled values are in: the speed is not the template's zero.
    ASSERT_NE(link.doc.number(QStringLiteral("Nr")), 0.0);
    ASSERT_NE(link.doc.number(QStringLiteral("Zadanie")), 0.0);

    const Snapshot before = snapshotOf(link.workspace);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.xml"));
    ASSERT_TRUE(link.doc.save(path, &error)) << error.toStdString();

    SchemaWorkspace reopened;
    SchemaWorkspace::LoadRequest request;
    request.path = path;
    const SchemaWorkspace::LoadResult loaded = reopened.load(request);
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    const Snapshot after = snapshotOf(reopened);
    expectSame(before.shown, after.shown, "shown");
    expectSame(before.stored, after.stored, "stored");
}

std::string unitName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"Rpm", "Hz", "RadS"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(SpeedUnits, SaveReopenTest, ::testing::Values(0, 1, 2), unitName);

} // namespace
