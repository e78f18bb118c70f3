#pragma once

#include "params/compare_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class CompareSide;
class RegisterMap;
class SchemaDocument;
class SchemaEditor;
class SectionTransfer;
class CompareWindow;
class QWidget;

// "Сравнить со схемой…" and "Сравнить с ПЧ" of one schema window. Side A is always the
// window's own document as its parameter tree shows it (or, without trees, as a compare side
// built from it shows it); side B is another schema file or
// the drive read into a scratch copy. The window's document changes only when the user takes
// values of B in the compare window.
class CompareCommands : public QObject {
    Q_OBJECT
public:
    // transfer may be null (no link): then the drive cannot be compared. windowParent owns the
    // compare windows.
    CompareCommands(SchemaEditor* editor, SectionTransfer* transfer, QWidget* windowParent,
                    QObject* parent = nullptr);
    ~CompareCommands() override;

    // The window's register map: numbers compare at the resolution the drive stores them with.
    void setRegisterMap(const RegisterMap* map) { m_map = map; }
    // How side A is named in the compare window (the window's file name).
    void setTitleA(std::function<QString()> title) { m_titleA = std::move(title); }

    // Compares with a schema file; a file of another type or one that cannot be loaded is
    // reported and opens nothing. Returns the compare window (or nullptr).
    CompareWindow* compareWithFile(const QString& path);
    // Reads the drive as "Параметры ПЧ в схему" would, into a scratch copy, and opens the
    // compare window when the read is complete. A read that ended early opens it only when
    // the user asks for it.
    void compareWithDrive();
    bool driveReadRunning() const { return m_scratch != nullptr; }

    // The compare window opened last, while it is open.
    CompareWindow* lastWindow() const;

    static QString partialReadQuestion();
    static QString driveTitle();

signals:
    void windowOpened(CompareWindow* form);

private:
    void driveReadFinished(bool complete);
    CompareWindow* openWindow(const std::shared_ptr<CompareSide>& sideB, const QString& titleB);

    SchemaEditor* m_editor;
    const RegisterMap* m_map = nullptr;
    QPointer<SectionTransfer> m_transfer;
    QPointer<QWidget> m_windowParent;
    std::function<QString()> m_titleA;
    std::unique_ptr<SchemaDocument> m_scratch;
    QPointer<CompareWindow> m_lastWindow;
};
