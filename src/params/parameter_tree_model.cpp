#include "params/parameter_tree_model.h"

#include "params/edited_marks.h"

namespace {

const char* const columnCaptionTexts[TreeColumnCount] = {
    "Type",
    "Параметр",
    "Значение",
    "Единицы",
    "Диапазон значений",
    "По умолчанию",
    "Изменен",
    "Items",
    "",
    "Описание",
    "",
    "",
};

} // namespace

ParameterTreeModel::ParameterTreeModel(TreeKind kind, QObject* parent)
    : QAbstractItemModel(parent), m_kind(kind) {}

ParameterTreeModel::~ParameterTreeModel() = default;

QStringList ParameterTreeModel::columnCaptions() {
    QStringList captions;
    for (const char* caption : columnCaptionTexts)
        captions << QString::fromUtf8(caption);
    return captions;
}

void ParameterTreeModel::setEditedMarks(const EditedMarks* marks) {
    m_edited = marks;
}

bool ParameterTreeModel::isEdited(const QString& name) const {
    return m_edited && m_edited->contains(name);
}

void ParameterTreeModel::editedChanged(const QString& name) {
    // The value cell shows the mark too.
    if (ParameterRow* row = findRow(name)) {
        rowChanged(row, clnEdited, clnEdited);
        rowChanged(row, clnValue, clnValue);
    }
}

void ParameterTreeModel::setLive(const QString& name, bool live) {
    if (m_kind != TreeKind::Monitor || m_live.contains(name) == live)
        return;
    if (live) {
        m_live.insert(name);
        m_received.insert(name);
    } else
        m_live.remove(name);
    if (ParameterRow* row = findRow(name))
        rowChanged(row, clnValue, clnValue);
}

void ParameterTreeModel::setAllLive(bool live) {
    if (m_kind != TreeKind::Monitor)
        return;
    for (ParameterRow* row : rowsInOrder()) {
        if (ValueTypes::hasValue(row->record().type))
            setLive(row->record().name, live);
    }
}

bool ParameterTreeModel::isLive(const QString& name) const {
    return m_kind != TreeKind::Monitor || m_live.contains(name);
}

bool ParameterTreeModel::isReceived(const QString& name) const {
    return m_kind != TreeKind::Monitor || m_received.contains(name);
}

QString ParameterTreeModel::unreadText() {
    return QStringLiteral("нет данных");
}

QString ParameterTreeModel::unreadToolTip() {
    return QStringLiteral("Значение еще не прочитано из ПЧ");
}

ParameterRow* ParameterTreeModel::insertRow(ParameterRow* parent, int position,
                                            std::unique_ptr<ParameterRow> row) {
    ParameterRow* into = parent ? parent : &m_root;
    const int count = into->childCount();
    if (position < 0 || position > count)
        position = count;
    if (m_rebuild == 0)
        beginInsertRows(parent ? indexOf(parent) : QModelIndex(), position, position);
    ParameterRow* placed = row.get();
    placed->m_parent = into;
    into->m_children.insert(into->m_children.begin() + position, std::move(row));
    for (int i = position; i < into->childCount(); ++i)
        into->m_children[size_t(i)]->m_position = i;
    indexSubtree(placed);
    if (m_rebuild == 0)
        endInsertRows();
    return placed;
}

void ParameterTreeModel::indexSubtree(ParameterRow* row) {
    row->m_model = this;
    const QString& name = row->m_record.name;
    if (!name.isEmpty() && !m_rows.contains(name))
        m_rows.insert(name, row);
    for (const auto& child : row->m_children)
        indexSubtree(child.get());
}

void ParameterTreeModel::clear() {
    if (m_rebuild == 0)
        beginResetModel();
    m_rows.clear();
    m_live.clear();
    m_received.clear();
    m_root.m_children.clear();
    if (m_rebuild == 0)
        endResetModel();
}

QList<ParameterRow*> ParameterTreeModel::rowsInOrder() const {
    QList<ParameterRow*> rows;
    rows.reserve(m_rows.size());
    QList<ParameterRow*> stack;
    for (int i = m_root.childCount() - 1; i >= 0; --i)
        stack.append(m_root.child(i));
    while (!stack.isEmpty()) {
        ParameterRow* row = stack.takeLast();
        rows.append(row);
        for (int i = row->childCount() - 1; i >= 0; --i)
            stack.append(row->child(i));
    }
    return rows;
}

QString ParameterTreeModel::rowPath(const ParameterRow* row) {
    QStringList captions;
    for (const ParameterRow* r = row; r; r = r->parent())
        captions.prepend(r->text(clnName));
    return captions.join(QStringLiteral(" / "));
}

ParameterTreeModel::Rebuild::Rebuild(ParameterTreeModel& model) : m_model(model) {
    if (m_model.m_rebuild++ == 0)
        m_model.beginResetModel();
}

ParameterTreeModel::Rebuild::~Rebuild() {
    if (--m_model.m_rebuild == 0)
        m_model.endResetModel();
}

void ParameterTreeModel::rowChanged(ParameterRow* row, int firstColumn, int lastColumn) {
    if (m_rebuild > 0 || row->m_model != this)
        return;
    emit dataChanged(indexOf(row, firstColumn), indexOf(row, lastColumn));
}

ParameterRow* ParameterTreeModel::rowAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<ParameterRow*>(index.internalPointer());
}

QModelIndex ParameterTreeModel::indexOf(const ParameterRow* row, int column) const {
    if (!row || row->m_model != this || row == &m_root)
        return {};
    return createIndex(row->m_position, column, const_cast<ParameterRow*>(row));
}

QModelIndex ParameterTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= TreeColumnCount || (parent.isValid() && parent.column() != 0))
        return {};
    const ParameterRow* into = parent.isValid() ? rowAt(parent) : &m_root;
    ParameterRow* child = into ? into->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ParameterTreeModel::parent(const QModelIndex& index) const {
    const ParameterRow* row = rowAt(index);
    return row ? indexOf(row->parent()) : QModelIndex();
}

int ParameterTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return m_root.childCount();
    if (parent.column() != 0)
        return 0;
    const ParameterRow* row = rowAt(parent);
    return row ? row->childCount() : 0;
}

int ParameterTreeModel::columnCount(const QModelIndex&) const {
    return TreeColumnCount;
}

QVariant ParameterTreeModel::data(const QModelIndex& index, int role) const {
    const ParameterRow* row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row->text(index.column());
    case NameRole:
        return row->record().name;
    case TypeRole:
        return ValueTypes::code(row->record().type);
    case EditedRole:
        return isEdited(row->record().name);
    case StaleRole:
        return index.column() == clnValue && !isLive(row->record().name) &&
               ValueTypes::hasValue(row->record().type);
    case UnreadRole:
        return data(index, StaleRole).toBool() && !isReceived(row->record().name);
    case Qt::ToolTipRole:
        if (data(index, UnreadRole).toBool())
            return unreadToolTip();
        if (data(index, StaleRole).toBool())
            return QStringLiteral("Значение не обновляется");
        if (index.column() == clnValue && isEdited(row->record().name))
            return editedToolTip();
        return {};
    default:
        return {};
    }
}

QVariant ParameterTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= TreeColumnCount)
        return {};
    return QString::fromUtf8(columnCaptionTexts[section]);
}

QString ParameterTreeModel::editedToolTip() {
    return QStringLiteral("Изменено, в ПЧ не записано");
}

Qt::ItemFlags ParameterTreeModel::flags(const QModelIndex& index) const {
    const ParameterRow* row = rowAt(index);
    if (!row)
        return Qt::NoItemFlags;
    // Editable only as far as the view lets it (the value column); marks are never toggled by
    // a click, and rows are not dragged.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}
