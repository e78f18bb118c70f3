#pragma once

#include "params/compare_model.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>

class RegisterMap;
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

    // The register map that gives each number the resolution the drive stores it with; without
    // one numbers compare at the schema's decimals. It must outlive the side.
    void setRegisterMap(const RegisterMap* map) { m_map = map; }

    QVector<CompareModel::Entry> entries() const;

    // The parameter rows of an editor's parameter tree, in tree order, groups left out.
    static QVector<CompareModel::Entry> entriesOf(const SchemaEditor& editor,
                                                  const RegisterMap* map = nullptr);
    // The same for a schema window's editor. A window that built no trees (a type the program
    // knows only from files) is read through a copy of its document built as a compare side in
    // the editor's display units, as the command line reads the file.
    static QVector<CompareModel::Entry> entriesOfWindow(const SchemaEditor& editor,
                                                        const RegisterMap* map);
    // The smallest change of a parameter the drive stores, in the document's units; 0 when
    // the map has no register for it.
    static double storedStep(const RegisterMap& map, const QString& name, int schemaTypeCode);

private:
    Status build(int expectedType, int speedIndex, int angleIndex, QString* error);

    std::unique_ptr<SchemaDocument> m_doc;
    std::unique_ptr<SchemaEditor> m_editor;
    int m_refusedType = 0;
    const RegisterMap* m_map = nullptr;
    // The document's own unit choices, by element name, where the display took others.
    QHash<QString, QString> m_ownUnits;
};
