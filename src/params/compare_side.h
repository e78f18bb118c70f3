#pragma once

#include "params/compare_model.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>

class SchemaDocument;
class SchemaEditor;

// One side of a comparison: a document with trees of its own, built as a schema window builds
// them, so that every value reads exactly as the window's tree would show it.
class CompareSide {
public:
    CompareSide();
    ~CompareSide();
    CompareSide(const CompareSide&) = delete;
    CompareSide& operator=(const CompareSide&) = delete;

    enum class Status { Ok, Damaged, OtherType };

    // Loads a schema file and builds its trees in the given display units (the indices of
    // `Units_Nr` and `Units_Ar` of the side it is compared with; a negative index keeps the
    // file's own). The unit rows themselves still compare with the file's own choice. expectedType
    // 0 takes any type; another code refuses a file of a different type (OtherType, nothing built).
    Status load(const QString& path, int expectedType, int speedIndex, int angleIndex,
                QString* error = nullptr);
    // The same for a document's bytes.
    Status loadData(const QByteArray& data, int expectedType, int speedIndex, int angleIndex,
                    QString* error = nullptr);
    // The same for a document already at hand (a drive read into a scratch copy), taken over.
    Status adopt(std::unique_ptr<SchemaDocument> document, int expectedType, int speedIndex,
                 int angleIndex, QString* error = nullptr);

    // Builds the trees again in other display units (after the other side's unit changed).
    Status showIn(int speedIndex, int angleIndex, QString* error = nullptr);

    SchemaDocument* document() const { return m_doc.get(); }
    SchemaEditor* editor() const { return m_editor.get(); }
    // The type code of the loaded file as it holds it (0 when none is loaded).
    int schemaTypeCode() const;
    // The type code the last refused file had.
    int refusedType() const { return m_refusedType; }

    QVector<CompareModel::Entry> entries() const;

    // The parameter rows of an editor's parameter tree, in tree order, groups left out.
    static QVector<CompareModel::Entry> entriesOf(const SchemaEditor& editor);

private:
    Status build(int expectedType, int speedIndex, int angleIndex, QString* error);

    std::unique_ptr<SchemaDocument> m_doc;
    std::unique_ptr<SchemaEditor> m_editor;
    int m_refusedType = 0;
    // The document's own unit choices, by element name, where the display took others.
    QHash<QString, QString> m_ownUnits;
};
