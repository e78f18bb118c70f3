#pragma once

#include <QColor>
#include <QTableWidget>

// The oscilloscope's settings inspector (OscInspector): one row per setting, caption on the
// left, wide enough for the longest, an editor on the right: an editable colour list with a
// swatch beside each Russian name (OscColours), a pick list ("Да"/"Нет" for switches) or a number
// field. A committed entry is reported as `edited(name, text)`; entries outside a row's limits are
// refused with a message naming the limits, and the old text comes back.
class OscSettingsTable : public QTableWidget {
    Q_OBJECT
public:
    enum class Kind { Colour, Choice, Integer, Number };

    struct Row {
        const char* name; // the target's name, e.g. "ColorOfGrid"
        const char* caption;
        Kind kind;
        QStringList (*choices)(); // pick list of Choice rows
        int minimum;              // limits of number rows; minimum > maximum: none
        int maximum;
    };

    explicit OscSettingsTable(QWidget* parent = nullptr);

    static const QVector<Row>& rows();
    // Texts of the rows as they are shown.
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    // The position of a Choice row's pick, in the order of its list; -1 for other rows.
    int choice(const QString& name) const;
    void setChoice(const QString& name, int index);
    // The colour a Colour row holds: its list's item or the colour typed; invalid otherwise.
    QColor colour(const QString& name) const;
    void setColour(const QString& name, const QColor& colour);
    // The editor of a row (a QComboBox or a QLineEdit), for the window and its tests.
    QWidget* editor(const QString& name) const;

    // The width that shows every caption whole beside its editor.
    int preferredWidth() const;

    // The positions of the lists "Нет"/"Да", "По переднему фронту"/"По заднему фронту" and
    // "Автоматический"/"Ждущий".
    static int boolChoice(bool on) { return on ? 1 : 0; }
    static bool boolFrom(int choice) { return choice == 1; }
    enum SyncModeChoice { RisingEdge = 0, FallingEdge = 1 };
    enum SweepModeChoice { Automatic = 0, Waiting = 1 };

signals:
    void edited(const QString& name, const QString& text);

private:
    void commit(int row);

    QStringList m_committed;
};
