#pragma once

#include "params/compare_model.h"

#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class SchemaEditor;

// The compare window: the parameters of side A (the schema window's document) against side B
// (another schema file or the drive), grouped like the parameter tree, with a filter over
// caption and name and a switch between the differences and all rows. Values of B can be
// taken into A through the editor's commit, as if typed in the tree; the table can be saved
// as CSV.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    enum Column {
        CaptionColumn = 0,
        NameColumn,
        UnitColumn,
        ValueAColumn,
        ValueBColumn,
        ColumnCount
    };

    // editor: the schema window's editor that takes values of B (not owned; may be null,
    // then nothing can be taken). titleA and titleB name the two sides.
    CompareWindow(const QVector<CompareModel::Row>& rows, const QString& titleA,
                  const QString& titleB, SchemaEditor* editor, QWidget* parent = nullptr);

    // How the rows are made again after values were taken, in A's current display units;
    // true when a unit row was taken, since B's values are shown, and taken, in A's units.
    void setRecompare(std::function<QVector<CompareModel::Row>(bool)> recompare) {
        m_recompare = std::move(recompare);
    }

    const QVector<CompareModel::Row>& rows() const { return m_rows; }
    QTreeWidget* table() const { return m_table; }
    QLineEdit* filterEdit() const { return m_filter; }
    QCheckBox* onlyDifferencesBox() const { return m_onlyDifferences; }
    QPushButton* takeButton() const { return m_take; }
    QPushButton* saveButton() const { return m_save; }
    QString headerText() const;
    // Element names of the rows shown, in table order.
    QStringList shownNames() const;

    // Takes B's value of every selected row into A; read-only rows are left as they are.
    // Returns how many values were taken.
    int takeSelected();
    // Asks for a file and writes the rows shown (the filter applies) as CSV.
    bool saveCsv();
    // Writes the rows shown to path: UTF-8 with a byte-order mark, so spreadsheets read the
    // Cyrillic right.
    bool writeCsv(const QString& path, QString* error = nullptr) const;

private:
    void fillTable();
    void fitColumns();
    void updateHeader();

    QVector<CompareModel::Row> m_rows;
    std::function<QVector<CompareModel::Row>(bool)> m_recompare;
    QString m_titleA;
    QString m_titleB;
    SchemaEditor* m_editor;
    QLabel* m_header;
    QLineEdit* m_filter;
    QCheckBox* m_onlyDifferences;
    QTreeWidget* m_table;
    QPushButton* m_take;
    QPushButton* m_save;
};
