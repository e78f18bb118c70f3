#pragma once

#include <QObject>
#include <functional>

class RequestEngine;
class SchemaDocument;
class SchemaEditor;
class QWidget;

// "Выбрать активный набор параметров": the user picks set n; the schema stores it, the views
// show set n and, while online, the drive gets it.
class ActiveSetCommand : public QObject {
    Q_OBJECT
public:
    // The chooser shows the dialog for the current set and returns the chosen set, or 0 when
    // the user cancelled. By default it runs ActiveSetDialog modally over dialogParent.
    using Chooser = std::function<int(int currentSet)>;

    ActiveSetCommand(SchemaDocument* document, SchemaEditor* editor, RequestEngine* engine,
                     QWidget* dialogParent, QObject* parent = nullptr);

    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    // The whole command: dialog, then apply() unless cancelled.
    void run();
    // Set n (1..4) becomes active.
    void apply(int set);

signals:
    // The parameter tree has been refreshed for the set; the diagram and the main window's
    // status bar follow.
    void activeSetChanged(int set);

private:
    SchemaDocument* m_doc;
    SchemaEditor* m_editor;
    RequestEngine* m_engine;
    QWidget* m_dialogParent;
    Chooser m_chooser;
};
