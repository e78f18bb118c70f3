#pragma once

#include "core/access_grant.h"
#include "core/register_map.h"
#include "core/schema_document.h"

#include <QDomDocument>
#include <QObject>
#include <QString>
#include <memory>

class DriveLink;
class LinkCommandState;
class SchemaEditor;
class SectionTransfer;

// What one open schema is, apart from the window that shows it: the document, the power-size
// limits, the register map, the parameter editor with its trees, the drive link, the bulk
// transfers, the state of the link commands and the live operations (monitoring, status line,
// single-parameter monitor, cyclogram, commissioning procedures). The window places the trees,
// wires its commands and draws the diagram; the oscilloscope attaches here.
class SchemaWorkspace : public QObject {
    Q_OBJECT
public:
    explicit SchemaWorkspace(QObject* parent = nullptr);
    ~SchemaWorkspace() override;

    struct LoadRequest {
        QString path;
        bool newSchema = false; // a template made into a new schema of newPowerSize
        int newPowerSize = 0;
        // The program's grant the editor and the link read (not owned); none: Basic.
        const AccessGrant* access = nullptr;
        // The program's register map when it has been read already (not owned; copied);
        // none, or one that did not load: it is read here.
        const RegisterMap* registerMap = nullptr;
    };
    struct LoadResult {
        bool documentLoaded = false; // the file itself was read
        bool ok = false;             // and the schema can be used
        bool knownType = false;      // trees and transfer tables exist for its type
        QString error;
    };
    // The load steps that need no window: power-size limits, the document, the register map,
    // the limits of a new schema's power size, the editor with its trees and the drive link.
    // The editor and the link exist afterwards whenever the document was read.
    LoadResult load(const LoadRequest& request);
    SchemaDocument& document() { return m_doc; }
    const SchemaDocument& document() const { return m_doc; }
    const RegisterMap& registerMap() const { return m_registerMap; }
    const QDomDocument& nodesMaxList() const { return m_nodes; }
    // The type the schema was loaded as; it decided trees, diagram and transfer tables.
    SchemaType schemaType() const { return m_schemaType; }
    SchemaEditor* editor() const { return m_editor.get(); }
    DriveLink* link() const { return m_link.get(); }
    SectionTransfer* transfer() const { return m_transfer.get(); }
    // Which link commands may be used now.
    LinkCommandState* commandState() const { return m_commands.get(); }
    // Lets go of the live operations (releasing()), the transfers, the link and the editor, in
    // that order (each uses the next).
    // The trees belong to the editor but sit in the window's pages: the window calls this
    // while its pages still stand.
    void release();

signals:
    // release() begins: what was made on the link lets go of it now.
    void releasing();

private:
    // Loads the register map. A file that cannot be read shows missingText and the schema goes
    // on without a map; a file with broken rows is listed and refused (false).
    bool loadRegisterMap(const QString& mapPath, const QString& missingText);

    SchemaDocument m_doc;
    QDomDocument m_nodes;
    RegisterMap m_registerMap;
    SchemaType m_schemaType = SchemaType::Unknown;
    std::unique_ptr<SchemaEditor> m_editor;
    std::unique_ptr<DriveLink> m_link;
    std::unique_ptr<SectionTransfer> m_transfer;
    std::unique_ptr<LinkCommandState> m_commands;
};
