#include "gui/params/diagram_page.h"

#include "params/access_rule.h"

#include "core/message_sink.h"
#include "core/number_text.h"
#include "core/program_folder.h"
#include "core/schema_document.h"
#include "gui/params/diagram_blocks.h"
#include "gui/params/diagram_chart.h"
#include "gui/params/diagram_property_list.h"
#include "params/diagram_conversion.h"
#include "params/diagram_layout.h"
#include "params/diagram_tree_refresh.h"
#include "params/drive_seam.h"
#include "params/schema_editor.h"

#include <QFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace DiagramBlocks;

namespace {

constexpr int Inset = 2;
// The widest an open block grows to show its rows whole.
constexpr int MaxOpenWidth = 3 * ExpandedWidth;
const QColor BevelLight(0xa8, 0xa8, 0xa8);
const QColor BevelDark(0x60, 0x60, 0x60);

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QStringList itemsOf(const RowDef& row) {
    return row.items[0] ? utf8(row.items).split(QLatin1Char(';')) : QStringList();
}

const RowDef* rowDef(const BlockDef& block, const QString& name) {
    for (int i = 0; i < block.rowCount; ++i) {
        if (name == utf8(block.rows[i].name))
            return &block.rows[i];
    }
    return nullptr;
}

// A row that shows the active set's copy of its value.
bool isPerSetRow(const RowDef& row) {
    return row.kind == RowKind::NumberPerSet || row.kind == RowKind::IndexListPerSet;
}

DiagramProperty propertyOf(const RowDef& row) {
    DiagramProperty p;
    p.name = utf8(row.name);
    p.caption = utf8(row.caption);
    p.hint = utf8(row.hint);
    const bool list = row.kind == RowKind::IndexListPerSet || row.kind == RowKind::ValueListCommon;
    p.kind = list ? DiagramProperty::Kind::PickList : DiagramProperty::Kind::Number;
    p.displayFormat = utf8(row.format);
    p.decimals = row.decimals;
    if (!std::isnan(row.minimum))
        p.minimum = row.minimum;
    if (!std::isnan(row.maximum))
        p.maximum = row.maximum;
    p.readOnly = row.readOnly;
    p.items = itemsOf(row);
    // The form's texts are written with a decimal comma; a number row shows them in the
    // running locale.
    p.text = utf8(row.formText);
    bool ok = false;
    const double v = NumberText::toNumber(p.text, &ok);
    if (!list && ok && !p.text.isEmpty())
        p.text = NumberText::fromNumber(v);
    return p;
}

} // namespace

DiagramPage::DiagramPage(SchemaDocument* document, SchemaEditor* editor, SchemaType schemaType,
                         QWidget* parent)
    : QScrollArea(parent), m_doc(document), m_editor(editor), m_schemaType(schemaType) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundRole(QPalette::Base);
    m_chart = new DiagramChart;
    m_chart->load(ProgramFolder::sysFile(DiagramLayout::chartFile(schemaType)),
                  ProgramFolder::sysFile(DiagramLayout::chartFile(SchemaType::Unknown)));
    setWidget(m_chart);
    buildBlocks();
    layoutDiagram(schemaType);
    applyAccess();
    m_shownSet = m_doc ? m_doc->currParamSet() : 0;
    if (editor) {
        connect(editor, &SchemaEditor::activeParamSetChanged, this,
                &DiagramPage::activeParamSetChanged);
    }
}

DiagramPage::~DiagramPage() = default;

QString DiagramPage::chartPath() const {
    return m_chart->path();
}

bool DiagramPage::isChartLoaded() const {
    return m_chart->isLoaded();
}

QFrame* DiagramPage::blockPanel(int block) const {
    return block >= 1 && block <= Count ? m_panels[block - 1] : nullptr;
}

DiagramPropertyList* DiagramPage::blockList(int block) const {
    return block >= 1 && block <= Count ? m_lists[block - 1] : nullptr;
}

void DiagramPage::buildBlocks() {
    for (int n = 1; n <= Count; ++n) {
        const BlockDef& def = *block(n);
        const DiagramLayout::Block* placeDef = DiagramLayout::block(n);
        const DiagramLayout::Block place = placeDef ? *placeDef : DiagramLayout::Block();
        auto* panel = new QFrame(m_chart);
        panel->setObjectName(utf8(def.panel));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, Qt::white);
        // The lowered bevel draws its lower and right edges in the light colour, which is white
        // in most styles and vanishes on the white sheet: both shades are greys that show on
        // the sheet and on the units' pale fills, so the frame reads as closed.
        pal.setColor(QPalette::Light, BevelLight);
        pal.setColor(QPalette::Dark, BevelDark);
        panel->setPalette(pal);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(Inset, Inset, Inset, Inset);

        auto* list = new DiagramPropertyList(panel);
        list->setObjectName(QStringLiteral("dxInspector%1").arg(n));
        list->setHeaderCaption(utf8(def.header));
        list->setCaptionWidth(place.captionWidth);
        for (int i = 0; i < def.rowCount; ++i)
            list->addRow(propertyOf(def.rows[i]));
        // A form size taller than the header shows the rows.
        list->setHeaderExpanded(place.form.height() > CollapsedSize);
        layout->addWidget(list);

        QRect geometry =
            place.form.isEmpty() ? QRect(0, 0, CollapsedSize, CollapsedSize) : place.form;
        // A block that loads with its header shows the header's caption whole.
        if (geometry.width() > CollapsedSize)
            geometry.setWidth(std::max(geometry.width(), list->wholeHeaderWidth() + 2 * Inset +
                                                             2 * panel->frameWidth()));
        panel->setGeometry(geometry);
        m_panels[n - 1] = panel;
        m_lists[n - 1] = list;

        connect(list, &DiagramPropertyList::headerToggled, this, [this, n] { toggleBlock(n); });
        connect(list, &DiagramPropertyList::rowEdited, this,
                [this, n](const QString& row) { commitBlockRow(n, row); });
    }
}

void DiagramPage::layoutDiagram(SchemaType schemaType) {
    const DiagramLayout::TypeLayout* layout = DiagramLayout::typeLayout(schemaType);
    if (!layout)
        return;
    for (const DiagramLayout::Move& m : layout->moves) {
        QFrame* panel = blockPanel(m.block);
        if (!panel)
            continue;
        panel->move(m.shift ? panel->pos() + m.point : m.point);
    }
    for (int hidden : layout->hidden) {
        if (QFrame* panel = blockPanel(hidden))
            panel->hide();
    }
    for (const QString& name : removedRows(schemaType)) {
        if (DiagramPropertyList* list = blockList(blockOfRow(name)))
            list->removeRow(name);
    }
    for (int n = 1; n <= Count; ++n) {
        const BlockDef& def = *block(n);
        for (int i = 0; i < def.rowCount; ++i) {
            const QString shown = hint(schemaType, def.rows[i]);
            if (shown != utf8(def.rows[i].hint))
                blockList(n)->setHint(utf8(def.rows[i].name), shown);
        }
    }
}

void DiagramPage::refreshDiagram() {
    m_refreshPending = false;
    for (int n : refreshedBlocks(m_schemaType))
        refreshBlock(n);
    m_shownSet = m_doc ? m_doc->currParamSet() : 0;
    emit diagramRefreshed();
}

void DiagramPage::refreshBlock(int blockNumber) {
    const BlockDef* def = block(blockNumber);
    if (!def || !m_doc)
        return;
    DiagramPropertyList* list = blockList(blockNumber);
    const QString set = QString::number(m_doc->currParamSet());
    const DisplayUnits shownUnits = units();

    for (int i = 0; i < def->rowCount; ++i) {
        const RowDef& r = def->rows[i];
        const QString name = utf8(r.name);
        if (!list->hasRow(name))
            continue; // removed by the layout of the type
        const bool perSet = isPerSetRow(r);
        const QString stored = m_doc->value(perSet ? name + set : name);
        QString shown;
        QString error;
        bool ok = true;
        switch (r.kind) {
        case RowKind::ValueListCommon:
            shown = stored;
            break;
        case RowKind::IndexListPerSet:
            ok = DiagramConversion::itemAt(stored, itemsOf(r), &shown, &error);
            break;
        case RowKind::NumberCommon:
        case RowKind::NumberPerSet: {
            double v = 0.0;
            ok = DiagramConversion::toNumber(stored, &v, &error);
            if (r.factor == Factor::Speed)
                v *= shownUnits.speedFactor;
            else if (r.factor == Factor::Angle)
                v *= shownUnits.angleFactor;
            shown = NumberText::fromNumber(v);
            break;
        }
        }
        if (ok)
            list->setText(name, shown);
        else
            DiagramConversion::reportFailure(error, utf8(r.caption));
    }
    applyRowRights(blockNumber);
    fitOpenBlock(blockNumber);
}

// Over the complexity bound; to be split (check, store, follow-ups) when it next changes.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool DiagramPage::commitBlockRow(int blockNumber, const QString& row) {
    const BlockDef* def = block(blockNumber);
    DiagramPropertyList* list = blockList(blockNumber);
    const RowDef* r = def ? rowDef(*def, row) : nullptr;
    if (!r || !list->hasRow(row) || !m_doc)
        return false;
    // Rows that no document value stands behind: nothing at all happens, the schema is not
    // even marked modified.
    if (def->store == StoreRule::Nothing)
        return true;

    const QString text = list->text(row);
    const bool isNumber = r->kind == RowKind::NumberCommon || r->kind == RowKind::NumberPerSet;
    double number = 0.0;
    QString error;
    // A block stores numbers as text; text that is no number never reaches the document.
    if ((isNumber || def->store == StoreRule::CommonNumbers) &&
        (text.trimmed().isEmpty() || !DiagramConversion::toNumber(text, &number, &error))) {
        messages().error(error.isEmpty() ? QStringLiteral("Пустое значение") : error);
        return false;
    }

    const int set = m_doc->currParamSet();
    const bool perSet = def->store == StoreRule::PerSet || def->store == StoreRule::PerSetDerived;
    // Without a valid active set a per-set value would land under a name no set has.
    if (perSet && (set < 1 || set > 4)) {
        messages().error(QStringLiteral("Активный набор параметров %1 не существует").arg(set));
        return false;
    }
    const QString element = perSet ? row + QString::number(set) : row;
    emit modified();

    if (def->store == StoreRule::CommonNumbers) {
        m_doc->setNumber(element, number);
    } else if (def->store == StoreRule::CommonTexts) { // NOLINT(bugprone-branch-clone)
        // As typed, whatever the row's kind: ahead of the rules below, like the last branch.
        m_doc->setValue(element, text);
    } else if (r->kind == RowKind::IndexListPerSet) {
        m_doc->setInteger(element, itemsOf(*r).indexOf(text));
    } else if (r->factor != Factor::None) {
        const DisplayUnits shownUnits = units();
        m_doc->setNumber(element, number / (r->factor == Factor::Speed ? shownUnits.speedFactor
                                                                       : shownUnits.angleFactor));
    } else {
        m_doc->setValue(element, text);
    }

    if (def->store == StoreRule::PerSetDerived)
        storeDerived(row, set);
    if (m_editor) {
        m_editor->syncRowFromXml(TreeKind::Main, element);
        // The control panel's reference follows the regulator modes and the speed limit of
        // the active set, whichever editor changed them.
        static const QStringList referenceInputs = {
            QStringLiteral("TR_Ena"), QStringLiteral("TR_In"), QStringLiteral("RS_Ena"),
            QStringLiteral("Nrmax")};
        if (perSet && referenceInputs.contains(row))
            m_editor->updateReference();
    }
    toDrive(element);
    emit valueStored(element);
    return true;
}

// Values that follow from the edited one.
void DiagramPage::storeDerived(const QString& row, int set) {
    const QString n = QString::number(set);
    if (m_schemaType == SchemaType::Vsc &&
        (row == QLatin1String("Enom") || row == QLatin1String("Zp") ||
         row == QLatin1String("Nrnom"))) {
        bool okE = false;
        bool okZ = false;
        bool okN = false;
        const double enom = m_doc->number(QStringLiteral("Enom") + n, &okE);
        const double zp = m_doc->number(QStringLiteral("Zp") + n, &okZ);
        const double nrnom = m_doc->number(QStringLiteral("Nrnom") + n, &okN);
        // sqrt(2/3); speeds are stored in rad/s. Without a divisor PsiF stays as it is.
        if (okE && okZ && okN && zp != 0.0 && nrnom != 0.0) {
            const double psi = enom * 0.8164965809277260327 / zp / nrnom;
            m_doc->setNumber(QStringLiteral("PsiF") + n, psi);
            blockList(4)->setText(QStringLiteral("PsiF"), NumberText::fromNumber(psi));
            if (m_editor)
                m_editor->syncRowFromXml(TreeKind::Main, QStringLiteral("PsiF") + n);
        }
    }
    if (row == QLatin1String("RegEDS_K_Ref")) {
        const QString target = QStringLiteral("RegEDS_Ref") + n;
        m_doc->setNumber(target, m_doc->number(QStringLiteral("RegEDS_K_Ref") + n) * 380.0);
        if (m_editor)
            m_editor->syncRowFromXml(TreeKind::Main, target);
        blockList(6)->setText(QStringLiteral("RegEDS_Ref"),
                              NumberText::fromNumber(m_doc->number(target)));
    }
}

DisplayUnits DiagramPage::units() const {
    // A window without trees keeps the units every window starts with.
    return m_editor ? m_editor->displayUnits() : DisplayUnits();
}

void DiagramPage::toDrive(const QString& element) {
    DriveSeam* seam = m_editor ? m_editor->driveSeam() : nullptr;
    if (!seam || !seam->isOnline())
        return;
    if (seam->isWritingImmediate())
        seam->writeParameterNow(element);
    else
        m_editor->setEditedMark(element, true);
}

void DiagramPage::toggleBlock(int blockNumber) {
    QFrame* panel = blockPanel(blockNumber);
    DiagramPropertyList* list = blockList(blockNumber);
    if (!panel)
        return;
    if (list->isHeaderExpanded()) {
        panel->resize(ExpandedWidth,
                      DiagramLayout::expandedHeight(blockNumber, m_schemaType, panel->height()));
        fitOpenBlock(blockNumber);
        // The list just opened is read above whatever it reaches over, other blocks included.
        panel->raise();
    } else {
        panel->resize(CollapsedSize, CollapsedSize);
    }
    list->clearSelection();
}

void DiagramPage::fitOpenBlock(int blockNumber) {
    QFrame* panel = blockPanel(blockNumber);
    DiagramPropertyList* list = blockList(blockNumber);
    if (!panel || !list->isHeaderExpanded())
        return;
    // An open block grows to show its captions and values whole, over its neighbours, up to
    // a width beyond which a value is cut and shown whole in its tooltip.
    list->setCaptionWidth(std::min(list->wholeCaptionWidth(), MaxOpenWidth / 2));
    const int wanted = list->wholeWidth() + 2 * Inset + 2 * panel->frameWidth();
    const int width = std::clamp(wanted, panel->width(), std::max(panel->width(), MaxOpenWidth));
    if (width != panel->width()) {
        panel->resize(width, panel->height());
        panel->raise();
    }
    // The list takes the block's width now, not when the layout next runs (a hidden page's
    // never does), so its columns are right for whoever reads them next.
    list->setGeometry(panel->contentsRect().marginsRemoved(QMargins(Inset, Inset, Inset, Inset)));
    list->fitValueColumn();
}

void DiagramPage::refreshMainTree() {
    if (!m_editor)
        return;
    DiagramTreeRefresh::refreshMainTree(*m_editor);
    emit mainTreeRefreshed();
}

AccessLevel DiagramPage::accessLevel() const {
    return m_editor ? m_editor->accessLevel() : AccessLevel::Basic;
}

void DiagramPage::applyAccess() {
    const AccessLevel level = accessLevel();
    for (DiagramPropertyList* list : m_lists)
        list->setReadOnly(level == AccessLevel::Basic);
    for (int n = 1; n <= Count; ++n)
        applyRowRights(n);
}

void DiagramPage::applyRowRights(int blockNumber) {
    const BlockDef* def = block(blockNumber);
    DiagramPropertyList* list = blockList(blockNumber);
    if (!def || !list || !m_doc)
        return;
    // The diagram is a second editor of the same values: what the parameter tree does not let
    // this access level change, the blocks do not either.
    const QString set = QString::number(m_doc->currParamSet());
    for (int i = 0; i < def->rowCount; ++i) {
        const RowDef& r = def->rows[i];
        const QString name = utf8(r.name);
        if (!list->hasRow(name))
            continue;
        const bool perSet = isPerSetRow(r);
        const QDomElement e = m_doc->element(perSet ? name + set : name);
        const bool locked =
            !e.isNull() &&
            (AccessRule::isReadOnly(e.attribute(QStringLiteral("access")), accessLevel()) ||
             e.attribute(QStringLiteral("RO")) == QLatin1String("1"));
        list->setRowLocked(name, locked);
    }
}

void DiagramPage::activeParamSetChanged(int set) {
    if (set == m_shownSet)
        return;
    if (isVisible())
        refreshDiagram();
    else
        m_refreshPending = true;
}

void DiagramPage::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Deferred: a window that refreshes the page itself on the same page switch has done so
    // by then, and the blocks are not refreshed twice.
    if (m_refreshPending) {
        QTimer::singleShot(0, this, [this] {
            if (m_refreshPending)
                refreshDiagram();
        });
    }
}
