#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file choosers the main window uses. The program shows Qt's dialogs; tests install a
// replacement that answers at once.
class FileDialogs {
public:
    struct Request {
        QString caption;
        QString folder;      // starting folder
        QString fileName;    // preselected file (save)
        QStringList filters; // "Схемы Torvane (*.xml)", ...
        QString defaultSuffix;
        bool confirmOverwrite = false;
        bool executablesOnly = false; // offer only files that can be started
    };

    virtual ~FileDialogs() = default;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString openFile(QWidget* parent, const Request& request) = 0;
    virtual QString saveFile(QWidget* parent, const Request& request) = 0;

    static FileDialogs& instance();
    // Replaces the process-wide choosers (not owned); nullptr restores Qt's dialogs.
    static void install(FileDialogs* dialogs);
};

// Qt's own file dialog.
class QtFileDialogs : public FileDialogs {
public:
    QString openFile(QWidget* parent, const Request& request) override;
    QString saveFile(QWidget* parent, const Request& request) override;
};
