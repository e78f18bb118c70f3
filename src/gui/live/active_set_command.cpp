#include "active_set_command.h"

#include "core/schema_document.h"
#include "gui/live/active_set_dialog.h"
#include "link/request_engine.h"
#include "params/schema_editor.h"

ActiveSetCommand::ActiveSetCommand(SchemaDocument* document, SchemaEditor* editor,
                                   RequestEngine* engine, QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_doc(document), m_editor(editor), m_engine(engine),
      m_dialogParent(dialogParent) {
    m_chooser = [this](int current) {
        ActiveSetDialog dialog(current, m_dialogParent);
        return dialog.exec() == QDialog::Accepted ? dialog.chosenSet() : 0;
    };
}

void ActiveSetCommand::run() {
    const int set = m_chooser(m_doc->currParamSet());
    if (set >= 1 && set <= 4)
        apply(set);
}

void ActiveSetCommand::apply(int set) {
    m_doc->setCurrParamSet(set);
    if (m_editor) {
        // The rows of the set-dependent rules and the reference follow the new set.
        m_editor->refreshMainTree();
        m_editor->updateReference();
    }
    // The drive numbers its sets from 0; the register's codec sends n - 1.
    if (m_engine && m_engine->isOnline())
        m_engine->writeParameter(QStringLiteral("CurrParamSet"));
    emit activeSetChanged(set);
}
