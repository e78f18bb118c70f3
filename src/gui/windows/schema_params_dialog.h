#pragma once

#include "core/schema_types.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Параметры схемы": name, type, description, dates and power size of a schema. The main
// window shows it as "Параметры новой схемы" for New, and for the parameters of an open schema
// with type and power size read-only.
class SchemaParamsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SchemaParamsDialog(QWidget* parent = nullptr);

    QString name() const;
    void setName(const QString& name);

    // Positions in the type list (0..3: SIO, VIC, VSC, VIO) and in the power-size list.
    int typeIndex() const;
    void setTypeIndex(int index);
    // The chosen type; setType takes a creatable type.
    SchemaType type() const;
    void setType(SchemaType type);
    int powerIndex() const;
    void setPowerIndex(int index);
    QString powerText() const;
    QStringList powerEntries() const;
    // Type and power size of an existing schema cannot change.
    void setTypeAndPowerReadOnly(bool readOnly);
    // For a schema of a type that cannot be created (VSO, VR): shows its own entry.
    void showFixedType(SchemaType type, int powerSize);

    QString description() const;
    void setDescription(const QString& text);

    // Date rows: an empty text shows an empty row; text that is not a date does too.
    void setCreateDate(const QDateTime& moment);
    void setModifyDate(const QDateTime& moment);
    void setCreateDateText(const QString& text);
    void setModifyDateText(const QString& text);
    // The row as the schema stores it; empty when the row is empty.
    QString createDateText() const;
    QString modifyDateText() const;
    QDateTime createDate() const;
    QDateTime modifyDate() const;

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* typeChoice() const { return m_type; }
    QComboBox* powerChoice() const { return m_power; }
    QPushButton* confirmButton() const { return m_confirm; }

    // Reads a date-and-time text as the schema files hold it; invalid when it is not one.
    static QDateTime parseDateTime(const QString& text);

    // A check of the name on "Да" (after the empty-name one); false keeps the dialog open.
    void setNameCheck(std::function<bool(const QString&)> check) { m_nameCheck = std::move(check); }

public slots:
    // "Да": refuses an empty name, and a name the check refuses.
    void confirm();

private:
    void fillPowerSizes(SchemaType type);

    QLineEdit* m_name;
    QComboBox* m_type;
    QPlainTextEdit* m_description;
    QDateTimeEdit* m_created;
    QDateTimeEdit* m_modified;
    QComboBox* m_power;
    QPushButton* m_confirm;
    std::function<bool(const QString&)> m_nameCheck;
};
