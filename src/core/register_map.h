#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// One row of the register map (the window's ComParamTable).
struct RegisterRow {
    int id = 0;
    int addr = 0;
    bool isBit = false;
    QString bitMask;
    QString flags; // ten '0'/'1' characters
    QString name;
    QString name2; // the key: the element name in the schema document
    double scale = 0.0;
    bool scaleEmpty = true;
    QString desc;

    bool flag(int position) const { // positions count from 1, as the drive documents them
        return position >= 1 && position <= flags.size() &&
               flags.at(position - 1) == QLatin1Char('1');
    }
    bool isSigned() const { return flag(2); }
    bool isPairHigh() const { return flag(4); }
    bool isWordSized() const { return flag(5); }
    bool writableOnlyBlocked() const { return flag(7); }
    bool isSection() const { return name2 == QLatin1String("No"); }
};

// A register block resolved from a first and a last name.
struct RegisterRange {
    int start = 0;          // first address
    int count = 0;          // number of registers (or bits)
    QVector<int> rows;      // row positions in table order
    QVector<int> registers; // register of each row; -1 for section rows
};

class RegisterMap {
public:
    // Replaces the whole content by the rows of the file. On failure the map is empty and
    // *error says why. A file with broken rows (a field that does not read, IDs out of order)
    // is refused as a whole; rowErrors() then lists them by ID.
    bool load(const QString& path, QString* error = nullptr);
    bool loadFromData(const QByteArray& data, QString* error = nullptr);
    void clear();

    bool isLoaded() const { return m_loaded; }
    int size() const { return m_rows.size(); }
    const RegisterRow& row(int position) const { return m_rows.at(position); }
    const QVector<RegisterRow>& rows() const { return m_rows; }
    int autoIncValue() const { return m_autoInc; }
    const QStringList& rowErrors() const { return m_rowErrors; }

    // Position of the first row in table order whose Name2 equals the name; -1 if none.
    int find(const QString& name2) const { return m_index.value(name2, -1); }
    const RegisterRow* findRow(const QString& name2) const {
        const int pos = find(name2);
        return pos < 0 ? nullptr : &m_rows.at(pos);
    }
    // The row after the given position; -1 past the end.
    int next(int position) const { return position + 1 < m_rows.size() ? position + 1 : -1; }
    // Position of the first row named name2 at or after the given position; -1 if none.
    int findFrom(const QString& name2, int position) const;
    // Resolves the block from first to last: the last name is the first row of that name from
    // the first row on. False, with *why, when a name is missing or a row's own address is not
    // the register the block gives it (a gap or an extra row in the block).
    bool range(const QString& first, const QString& last, RegisterRange* out,
               QString* why = nullptr) const;

    // The text a window reports for a name that is not in the map.
    static QString notFoundText(const QString& name);

private:
    QVector<RegisterRow> m_rows;
    QHash<QString, int> m_index;
    QHash<QString, QVector<int>> m_laterDuplicates; // rows after the first of a repeated name
    QStringList m_rowErrors;
    int m_autoInc = 0;
    bool m_loaded = false;
};
