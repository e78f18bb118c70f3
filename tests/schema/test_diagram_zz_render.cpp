#include "core/program_folder.h"
#include "core/schema_document.h"
#include "schema/diagram_chart.h"
#include "schema/diagram_page.h"
#include "schema/diagram_property_list.h"
#include "schema/schema_editor.h"
#include <QFrame>
#include <QLocale>
#include <gtest/gtest.h>
TEST(Render, Types) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ProgramFolder::setOverride(QStringLiteral(TORVANE_SOURCE_DIR));
    const char* files[] = {"", "def_SIO.stp", "def_VIC.stp", "def_VSC.stp", "def_VIO.stp"};
    for (int type = 1; type <= 4; ++type) {
        SchemaDocument doc;
        ASSERT_TRUE(
            doc.load(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") + QLatin1String(files[type])));
        SchemaEditor editor(&doc, type);
        editor.setAccessLevel(2);
        ASSERT_TRUE(editor.build());
        DiagramPage page(&doc, &editor, type);
        page.RefreshDiagram();
        for (int n = 1; n <= 18; ++n)
            page.blockList(n)->setHeaderExpanded(true);
        page.chart()->grab().save(QStringLiteral("/tmp/diag/render%1.png").arg(type));
        page.blockList(4)->setHeaderExpanded(true);
        page.blockPanel(4)->grab().save(QStringLiteral("/tmp/diag/block4_%1.png").arg(type));
    }
}
