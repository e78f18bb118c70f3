#pragma once

#include "params/parameter_row.h"
#include "params/tree_columns.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QSet>

class EditedMarks;

// The rows of one of a schema's two trees, with no widget: the parameter tree (`MainTreeList`)
// or the monitored values (`MonitorTreeList`). Rows are found by element name through a hash
// (the first row placed under a name keeps it). Views show it through Qt's model/view; the
// rules, the link, compare and export read it directly.
class ParameterTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1, // element name
        TypeRole,                    // value type 0..7
        EditedRole,                  // bool: edited and not yet written
        StaleRole, // bool, value column: a value no longer refreshed from the drive
        // bool, value column of the monitor: no value of this window's drive has arrived;
        // what the document holds came with the file or the template, from no drive here.
        UnreadRole,
    };

    explicit ParameterTreeModel(TreeKind kind, QObject* parent = nullptr);
    ~ParameterTreeModel() override;

    TreeKind kind() const { return m_kind; }
    static QStringList columnCaptions();
    // The value cell's tooltip while its row carries the edited mark.
    static QString editedToolTip();
    // What an unread monitor value shows instead of the document's value, and its tooltip.
    static QString unreadText();
    static QString unreadToolTip();

    // The edited marks the "Изменен" column shows; not owned, may be null. Set before rows
    // are placed: the views are not told.
    void setEditedMarks(const EditedMarks* marks);
    bool isEdited(const QString& name) const;
    // The edited column of this row is to be drawn again.
    void editedChanged(const QString& name);

    // Monitored values only: whether a row's value is being refreshed from the drive now. One
    // that is not (never read since the schema was opened, monitoring stopped, the line lost)
    // is drawn grey with a tooltip saying so. Rows of the parameter tree are never marked.
    void setLive(const QString& name, bool live);
    void setAllLive(bool live);
    bool isLive(const QString& name) const;
    // Whether the value was ever live in this model (always, outside the monitor).
    bool isReceived(const QString& name) const;

    // Places a row under `parent` (nullptr: top level) at `position` (-1: last).
    ParameterRow* insertRow(ParameterRow* parent, int position, std::unique_ptr<ParameterRow> row);
    void clear();

    ParameterRow* findRow(const QString& name) const { return m_rows.value(name); }
    int rowCount() const { return m_rows.size(); }
    int topLevelCount() const { return m_root.childCount(); }
    ParameterRow* topLevelRow(int index) const { return m_root.child(index); }
    // Every row in tree order (depth first).
    QList<ParameterRow*> rowsInOrder() const;
    // Captions from the top down, joined by " / ".
    static QString rowPath(const ParameterRow* row);

    // The rows are made anew (a build): views are told once, at the end, and start afresh.
    class Rebuild {
    public:
        explicit Rebuild(ParameterTreeModel& model);
        ~Rebuild();
        Rebuild(const Rebuild&) = delete;
        Rebuild& operator=(const Rebuild&) = delete;

    private:
        ParameterTreeModel& m_model;
    };

    ParameterRow* rowAt(const QModelIndex& index) const;
    QModelIndex indexOf(const ParameterRow* row, int column = 0) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    friend class ParameterRow;

    void rowChanged(ParameterRow* row, int firstColumn, int lastColumn);
    void indexSubtree(ParameterRow* row);

    TreeKind m_kind;
    ParameterRow m_root;
    QHash<QString, ParameterRow*> m_rows;
    const EditedMarks* m_edited = nullptr;
    QSet<QString> m_live;
    QSet<QString> m_received; // live at least once since the rows were placed
    int m_rebuild = 0;
};
