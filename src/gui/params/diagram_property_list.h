#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <optional>

// One row of a property list: what it shows and how it may be edited.
struct DiagramProperty {
    enum class Kind { Number, PickList };

    QString name; // the row's key
    QString caption;
    QString hint; // tooltip
    Kind kind = Kind::Number;
    QString displayFormat; // numbers: "###0.##" and the like
    int decimals = 2;      // numbers: decimals of the editor
    std::optional<double> minimum;
    std::optional<double> maximum;
    bool readOnly = false; // by the row's definition
    bool locked = false;   // by the rights on the value behind it (access code, a rule)
    QStringList items;     // pick lists: the choices
    QString text;          // the value as the editor takes it (numbers in the locale's form)
};

// A small two-column list (caption, value) under one expandable header row. The values are
// shown in their display format and edited in place: a number edit with the row's decimals and
// limits, or a fixed pick list. Every value the user posts is announced by rowEdited.
class DiagramPropertyList : public QTreeWidget {
    Q_OBJECT
public:
    // A block of n rows is 21 + 17 n pixels high with its bevel and inset.
    static constexpr int HeaderHeight = 15;
    static constexpr int RowHeight = 17;

    explicit DiagramPropertyList(QWidget* parent = nullptr);

    void setHeaderCaption(const QString& caption);
    QString headerCaption() const;
    void setCaptionWidth(int pixels);
    int captionWidth() const;
    // The width the list needs to show every caption and every value whole, the caption
    // column at least as wide as set; wholeCaptionWidth the caption column's part of it.
    int wholeWidth() const;
    int wholeCaptionWidth() const;
    // The width the header row needs to show its expand box and its caption whole.
    int wholeHeaderWidth() const;
    // The value column takes what the list leaves beside the captions (also called on every
    // resize; a hidden list is told only when it is shown).
    void fitValueColumn();

    void addRow(const DiagramProperty& row);
    // The row is gone for the life of the list; false when there was none.
    bool removeRow(const QString& name);
    int rowCount() const { return m_rows.size(); }
    QStringList rowNames() const;
    bool hasRow(const QString& name) const { return indexOf(name) >= 0; }
    // nullptr when there is no such row.
    const DiagramProperty* row(const QString& name) const;
    void setHint(const QString& name, const QString& hint);

    // The value as the editor takes it, and as the list shows it.
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    QString displayText(const QString& name) const;
    // The value as its cell paints it: the display text, elided with "…" when the value column
    // is too narrow for it (empty while the row is collapsed away).
    QString shownText(const QString& name) const;

    // A read-only list shows its values but lets nothing be edited.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    bool isRowEditable(const QString& name) const;
    // Locks or frees one row for the rights on the value it shows.
    void setRowLocked(const QString& name, bool locked);

    bool isHeaderExpanded() const;
    void setHeaderExpanded(bool expanded);
    QTreeWidgetItem* headerItem() const { return m_header; }
    QTreeWidgetItem* rowItem(const QString& name) const;

    // What an editor does when the user confirms a value: numbers are kept inside the row's
    // limits, pick-list texts must be among the items. The text becomes the row's value and
    // rowEdited follows. False (and nothing changes) when the row cannot be edited or the
    // text is not a value of the row.
    bool postText(const QString& name, const QString& text);

signals:
    void rowEdited(const QString& name, const QString& text);
    // The header was expanded or collapsed.
    void headerToggled(bool expanded);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int indexOf(const QString& name) const;
    void showRow(int index);

    QTreeWidgetItem* m_header;
    QList<DiagramProperty> m_rows;
    QList<QTreeWidgetItem*> m_items;
    int m_captionWidth = 60;
    bool m_readOnly = false;
};
