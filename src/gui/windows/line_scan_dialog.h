#pragma once

#include "core/schema_types.h"
#include "gui/windows/line_scan_settings.h"
#include "link/connection_settings.h"
#include "link/line_scanner.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// "Поиск ПЧ на линии": which drives answer on a line, and a new schema for the one chosen.
// Modeless; hiding it (Close, Escape, the window's own button) aborts a scan that runs.
class LineScanDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { AddressColumn, TypeColumn, SizeColumn, FirmwareColumn, NoteColumn };

    explicit LineScanDialog(QWidget* parent = nullptr);
    ~LineScanDialog() override;

    const ConnectionSettings& line() const { return m_settings.line; }
    // One line of text for the line: "Port 1 (/dev/ttyUSB0), RTU, 19200 бод, 8N1".
    static QString lineSummary(const ConnectionSettings& line);

    // The buttons' actions, also reached through the buttons.
    void editLine();
    void startScan();
    void abortScan();
    void openSchema();

    // For tests.
    LineScanner* scanner() const { return m_scanner; }
    QPushButton* lineButton() const { return m_lineButton; }
    QLabel* lineLabel() const { return m_lineLabel; }
    QSpinBox* fromBox() const { return m_from; }
    QSpinBox* toBox() const { return m_to; }
    QSpinBox* timeoutBox() const { return m_timeout; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* abortButton() const { return m_abort; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* statusLabel() const { return m_status; }
    QTreeWidget* list() const { return m_list; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* closeButton() const { return m_close; }

signals:
    // "Открыть схему" on a known drive: its type and size, and the line with its address.
    void openSchemaRequested(SchemaType type, int powerSize, const ConnectionSettings& line);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void addFound(const LineScanner::Found& found);
    void scanFinished(LineScanner::End end, const QString& message);
    void showRunning(bool running);
    void updateOpenButton();
    void takeFields();

    LineScanSettings m_settings;
    LineScanner* m_scanner;
    QPushButton* m_lineButton;
    QLabel* m_lineLabel;
    QSpinBox* m_from;
    QSpinBox* m_to;
    QSpinBox* m_timeout;
    QPushButton* m_start;
    QPushButton* m_abort;
    QProgressBar* m_progress;
    QLabel* m_status;
    QTreeWidget* m_list;
    QPushButton* m_open;
    QPushButton* m_close;
};
