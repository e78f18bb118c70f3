#include "params/schema_editor.h"

#include "core/message_sink.h"
#include "core/schema_document.h"
#include "params/access_rule.h"
#include "params/commit.h"
#include "params/dependent_rules.h"
#include "params/drive_seam.h"
#include "params/editor_context.h"
#include "params/factor_tables.h"
#include "params/param_tree_builder.h"
#include "params/parameter_row.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"
#include "params/row_sync.h"
#include "params/sections.h"
#include "params/unit_change.h"
#include "params/value_editor_host.h"

#include <QDomElement>

// Carries what the rules and the editors report back into the editor's signals.
class SchemaEditor::Bridge : public EditorEvents, public ValueEditorHost {
public:
    explicit Bridge(SchemaEditor* editor) : m_editor(editor) {}

    void valueCommitted() override {
        emit m_editor->modified();
        emit m_editor->diagramOutOfDate();
    }
    void activeSetShown(int set) override { emit m_editor->activeParamSetChanged(set); }
    void referenceUpdated() override {
        // The monitored reference is shown in the reference unit.
        RowSync::refreshMonitorValues(*m_editor->d);
        emit m_editor->referenceChanged();
    }
    void valueClamped(const QString& shown) override {
        emit m_editor->notice(QStringLiteral("Значение ограничено диапазоном: ") + shown);
    }
    void editedMarksChanged(bool anyEdited) override {
        emit m_editor->editedRowsChanged(anyEdited);
    }

    bool isRowReadOnly(const QString& name) const override { return m_editor->isReadOnly(name); }
    void editRefused(const QString& name) override {
        const QString why = m_editor->lockedText(name);
        if (!why.isEmpty())
            emit m_editor->notice(why);
    }
    NumberEditConfig numberEditConfig(const QString& name) const override {
        const EditorContext& ctx = *m_editor->d;
        const ParameterRow* row = ctx.mainTree->findRow(name);
        return NumberEntry::configFor(ctx.doc->element(name),
                                      row ? Commit::displayFactor(ctx, row) : 1.0);
    }
    QString storedValue(const QString& name) const override {
        return m_editor->d->doc->value(name);
    }
    void commitFromEditor(const QString& name, const QString& value) override {
        QString error;
        if (!m_editor->commitValue(TreeKind::Main, name, CommitFrom::User, value, &error))
            messages().error(error);
    }
    void commitNumberFromEditor(const QString& name, double value) override {
        QString error;
        if (!m_editor->commitNumberValue(TreeKind::Main, name, CommitFrom::User, value, &error))
            messages().error(error);
    }
    void commitIndexFromEditor(const QString& name, int index) override {
        QString error;
        if (!m_editor->commitStoredValue(TreeKind::Main, name, CommitFrom::User,
                                         QString::number(index), &error))
            messages().error(error);
    }

private:
    SchemaEditor* m_editor;
};

SchemaEditor::SchemaEditor(SchemaDocument* document, SchemaType schemaType, QObject* parent)
    : QObject(parent), d(std::make_unique<EditorContext>()),
      m_bridge(std::make_unique<Bridge>(this)) {
    d->doc = document;
    d->schemaType = schemaType;
    d->tables = &factorTablesFor(schemaType);
    d->events = m_bridge.get();
    m_mainRows = std::make_unique<ParameterTreeModel>(TreeKind::Main);
    m_monitorRows = std::make_unique<ParameterTreeModel>(TreeKind::Monitor);
    m_mainRows->setEditedMarks(&d->edited);
    d->mainTree = m_mainRows.get();
    d->monitorTree = m_monitorRows.get();
}

SchemaEditor::~SchemaEditor() {
    // The window may still hold the trees on its pages; they must not reach back into us,
    // nor show rows that go with us.
    emit rowsAboutToBeDestroyed();
}

ValueEditorHost* SchemaEditor::valueEditorHost() const {
    return m_bridge.get();
}

SchemaDocument* SchemaEditor::document() const {
    return d->doc;
}
SchemaType SchemaEditor::schemaType() const {
    return d->schemaType;
}
ParameterTreeModel* SchemaEditor::rows(TreeKind kind) const {
    return d->tree(kind);
}
bool SchemaEditor::build(QString* error) {
    // New rows carry no marks.
    if (!d->edited.take().isEmpty())
        m_bridge->editedMarksChanged(false);
    QString why;
    bool ok = d->doc && !d->doc->isNull();
    if (!ok)
        why = QStringLiteral("документ схемы не загружен");
    ok = ok && ParamTreeBuilder::buildMonitorTree(*d, &why) &&
         ParamTreeBuilder::buildMainTree(*d, &why);
    if (!ok) {
        m_mainRows->clear();
        m_monitorRows->clear();
        if (error)
            *error = why;
        return false;
    }
    // The reference unit is known once the parameter tree is built.
    RowSync::refreshMonitorValues(*d);
    emit referenceChanged();
    return true;
}

void SchemaEditor::shareAccess(const AccessGrant* grant) {
    d->sharedAccess = grant;
}
void SchemaEditor::setAccessLevel(AccessLevel level) {
    Q_ASSERT(!d->sharedAccess); // a shared grant is set by its owner only
    d->ownAccess.setLevel(level);
}
AccessLevel SchemaEditor::accessLevel() const {
    return d->accessLevel();
}
void SchemaEditor::setDriveSeam(DriveSeam* seam) {
    d->seam = seam;
}
DriveSeam* SchemaEditor::driveSeam() const {
    return d->seam;
}

bool SchemaEditor::isReadOnly(const QString& name) const {
    const QDomElement e = d->doc ? d->doc->element(name) : QDomElement();
    if (e.isNull())
        return true;
    return AccessRule::isReadOnly(e.attribute(QStringLiteral("access")), d->accessLevel()) ||
           e.attribute(QStringLiteral("RO")) == QLatin1String("1");
}

QString SchemaEditor::lockedText(const QString& name) const {
    if (!isReadOnly(name))
        return QString();
    const QDomElement e = d->doc ? d->doc->element(name) : QDomElement();
    const ParameterRow* row = d->mainTree ? d->mainTree->findRow(name) : nullptr;
    const QString caption = row ? row->text(clnName).trimmed() : name;
    const std::optional<AccessLevel> level =
        e.isNull() || e.attribute(QStringLiteral("RO")) == QLatin1String("1")
            ? std::nullopt
            : AccessRule::editingLevel(e.attribute(QStringLiteral("access")));
    if (!level)
        return QStringLiteral("Параметр «%1» только для чтения").arg(caption);
    // The hidden level shares the setup level's rights, so "Наладчик" names both.
    const QString levelName =
        *level == AccessLevel::User ? QStringLiteral("Пользователь") : QStringLiteral("Наладчик");
    return QStringLiteral("Параметр «%1» можно изменить с уровнем доступа «%2» (меню «Доступ»)")
        .arg(caption, levelName);
}

ParameterRow* SchemaEditor::findRow(TreeKind kind, const QString& name) const {
    return d->tree(kind)->findRow(name);
}

bool SchemaEditor::syncRowFromXml(TreeKind kind, const QString& name) {
    return RowSync::syncRowFromXml(*d, kind, name);
}

bool SchemaEditor::displayNumber(TreeKind kind, const QString& name, double* value) const {
    return RowSync::displayNumber(*d, kind, name, value);
}

void SchemaEditor::refreshMainTree() {
    const QDomElement init = d->doc->element(QStringLiteral("Init"));
    if (init.isNull())
        return;
    // A receive may have brought other display units; the rows take them first.
    UnitChange::followDocumentUnits(*d);
    for (QDomElement e = init.nextSiblingElement(); !e.isNull(); e = e.nextSiblingElement())
        RowSync::syncRowFromXml(*d, TreeKind::Main, e.tagName());
    DependentRules::applyAll(*d, TreeKind::Main);
}

void SchemaEditor::refreshMonitorValues() {
    RowSync::refreshMonitorValues(*d);
}

void SchemaEditor::setMonitorValuesLive(bool live) {
    m_monitorRows->setAllLive(live);
}

void SchemaEditor::setMonitorValueLive(const QString& name, bool live) {
    m_monitorRows->setLive(name, live);
}

void SchemaEditor::takeMonitorValue(const QString& name) {
    RowSync::syncRowFromXml(*d, TreeKind::Monitor, name);
    m_monitorRows->setLive(name, true);
    emit monitorValueArrived(name);
}

QStringList SchemaEditor::sectionCaptions() {
    return Sections::captions();
}
bool SchemaEditor::sectionLinkHidden(int section) {
    return Sections::linkHidden(section);
}

bool SchemaEditor::commitValue(TreeKind kind, const QString& name, CommitFrom from,
                               const QString& value, QString* error) {
    if (!Commit::commitValue(*d, kind, name, from, value, error))
        return false;
    emit rowCommitted(name);
    return true;
}

bool SchemaEditor::commitNumberValue(TreeKind kind, const QString& name, CommitFrom from,
                                     double shown, QString* error) {
    if (!Commit::commitNumber(*d, kind, name, from, shown, error))
        return false;
    emit rowCommitted(name);
    return true;
}

bool SchemaEditor::commitStoredValue(TreeKind kind, const QString& name, CommitFrom from,
                                     const QString& stored, QString* error) {
    if (!Commit::commitStored(*d, kind, name, from, stored, error))
        return false;
    emit rowCommitted(name);
    return true;
}

void SchemaEditor::commitReadBack(const QString& name) {
    if (RowSync::syncRowFromXml(*d, TreeKind::Main, name))
        Commit::followDriveValue(*d, name);
}

void SchemaEditor::applyUnitChange(TreeKind kind, UnitKind unitKind) {
    UnitChange::applyUnitChange(*d, kind, unitKind);
}

void SchemaEditor::updateReference() {
    d->reference.readModeFrom(*d->doc);
    d->reference.previousFactor = d->reference.factor;
    d->reference.applyRules(*d->doc, d->schemaType, d->units);
    emit referenceChanged();
}

const DisplayUnits& SchemaEditor::displayUnits() const {
    return d->units;
}
const ReferenceState& SchemaEditor::referenceState() const {
    return d->reference;
}

QStringList SchemaEditor::editedRows() const {
    QStringList names;
    if (d->edited.isEmpty())
        return names;
    const QList<ParameterRow*> rows = m_mainRows->rowsInOrder();
    for (int i = 1; i < rows.size(); ++i) {
        const QString name = RowContent::name(rows.at(i));
        if (d->edited.contains(name) && !names.contains(name))
            names << name;
    }
    return names;
}

void SchemaEditor::setEditedMark(const QString& name, bool edited) {
    const ParameterRow* row = m_mainRows->findRow(name);
    if (!row || !ValueTypes::hasValue(RowContent::type(row)) || !d->edited.set(name, edited))
        return;
    m_mainRows->editedChanged(name);
    m_bridge->editedMarksChanged(!d->edited.isEmpty());
}

void SchemaEditor::clearEditedMarks() {
    const QSet<QString> marked = d->edited.take();
    for (const QString& name : marked)
        m_mainRows->editedChanged(name);
    if (!marked.isEmpty())
        m_bridge->editedMarksChanged(false);
}

void SchemaEditor::takeReadBack(const QString& name) {
    commitReadBack(name);
}

void SchemaEditor::showValue(const QString& name) {
    syncRowFromXml(TreeKind::Main, name);
}

void SchemaEditor::showAll() {
    refreshMainTree();
}

QStringList SchemaEditor::editedNames() const {
    return editedRows();
}

void SchemaEditor::setEdited(const QString& name, bool edited) {
    setEditedMark(name, edited);
}

void SchemaEditor::clearEdited() {
    clearEditedMarks();
}
