#pragma once

#include "core/access_level.h"
#include "core/schema_types.h"
#include "gui/windows/recent_files.h"
#include "gui/windows/schema_window_host.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class HelpViewer;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class StatusPanels;
class DirectAddressDialog;
class OscilloscopeWindow;
class TrafficWindow;
class LineScanDialog;
class SchemaParamsDialog;
struct ConnectionSettings;
class PasswordDialog;
class SchemaWindow;

// The main window: the schema windows in a multiple-document area, the menus, the toolbar,
// the status line, recent files and the per-user settings. Commands that act on a schema go to
// the active schema window.
class MainWindow : public QMainWindow, public SchemaWindowHost {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- commands ---------------------------------------------------------------------------
    QAction* newSchemaAction;
    QAction* openSchemaAction;
    QAction* saveSchemaAction;
    QAction* saveSchemaAsAction;
    QAction* editSchemaParamsAction;
    QAction* compareWithSchemaAction;
    QAction* exitAction;
    QAction* showMainToolBarAction;
    QAction* showReportToolBarAction;
    QAction* connectionSettingsAction;
    QAction* showDirectAddressAction;
    QAction* showTrafficLogAction;
    QAction* lineScanAction;
    QAction* openOscilloscopeAction;
    QAction* closeOscilloscopeAction;
    QAction* startFlasherAction;
    QAction* showAccessDialogAction;
    QAction* deferredWriteAction;
    QAction* compatibilityModeAction;
    QAction* exportToExcelAction;
    QAction* cascadeWindowsAction;
    QAction* arrangeWindowsAction;
    QAction* minimizeAllWindowsAction;
    QAction* tileVerticallyAction;
    QAction* tileHorizontallyAction;
    QAction* closeAllWindowsAction;
    QAction* helpContentsAction;
    QAction* aboutAction;
    // "ПЧ": the active schema window's link commands, with keys of their own. Each follows its
    // command in the active window (enabled state and text) and triggers it.
    QAction* driveConnectAction;
    QAction* driveDisconnectAction;
    QAction* driveReceiveAllAction;
    QAction* driveWriteEditedAction;
    QAction* driveMonitoringAction;

    // --- document commands ------------------------------------------------------------------
    // New: the "Параметры новой схемы" dialog, then a window from the chosen template.
    SchemaWindow* newSchema();
    // A new schema from the template of a drive found on a line, as New makes it, whose link
    // starts on that line and address; null (after the message) when the template fails.
    SchemaWindow* newSchemaForDrive(SchemaType type, int powerSize, const ConnectionSettings& line);
    // Open: the file dialog, then openSchema.
    SchemaWindow* openFile();
    // "Сравнить со схемой…": the active window against a schema file the user picks.
    void compareWithSchema();
    // Opens a schema file in a new window; nullptr (after the message) when it cannot load.
    // A file some window already holds is not opened twice: that window comes to the front.
    SchemaWindow* openSchema(const QString& path);
    // The window holding that file (loaded or last saved there), or nullptr.
    SchemaWindow* windowHoldingFile(const QString& path) const;
    // "Новая схема N": the first N from this run's count on that no file in DataFiles and no
    // open window has.
    QString freeNewSchemaName() const;
    // A recent file: opened when it exists, otherwise the "File not found." box.
    SchemaWindow* openRecentFile(const QString& path);
    bool save();
    bool saveAs();
    bool editSchemaParams();
    // Closes every schema window, the last created first; false when one refused.
    bool closeAll();

    // --- state --------------------------------------------------------------------------------
    // The schema window commands act on (the active child), or nullptr.
    SchemaWindow* activeSchemaWindow() const;
    QList<SchemaWindow*> schemaWindows() const; // in creation order
    RecentFiles& recentFiles() { return m_recent; }
    StatusPanels* statusPanels() const { return m_panels; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* mainToolBar() const { return m_toolBar; }
    QMenu* recentMenuHost() const { return m_fileMenu; }
    QMenu* windowMenu() const { return m_windowMenu; }
    QMenu* driveMenu() const { return m_driveMenu; }
    HelpViewer* helpViewer() const { return m_help; }
    PasswordDialog* passwordDialog() const { return m_passwordDialog; }
    SchemaType lastNewType() const { return m_lastNewType; }
    int lastNewPowerSize() const { return m_lastNewPowerSize; }
    int newSchemaCount() const { return m_newSchemaCount; }

    // Re-evaluates which commands are enabled (after every change of windows or link state).
    void updateActions();
    // Panel 4 from the active window's CurrParamSet, which the window then remembers.
    void showActiveParamSet();

    // --- access levels ----------------------------------------------------------------------
    const AccessGrant* accessGrant() const override { return &m_access; }
    AccessLevel accessLevel() const { return m_access.level(); }
    // Status text and every schema window in line with the level.
    void applyAccessLevel(AccessLevel level);
    // "Доступ": the access dialog; its confirmed level is applied.
    void showAccessDialog();

    // --- drive link ---------------------------------------------------------------------------
    // "Настройка соединения" for a window: the settings dialog, then Connect when asked.
    void showConnectionSettings(SchemaWindow* form);
    // "Прямая установка адреса": the direct address dialog acting on that window's drive.
    void showDirectAddress(SchemaWindow* form);
    // "Журнал обмена" for the active window; it follows the window the user switches to.
    void showTrafficLog();
    DirectAddressDialog* directAddressDialog() const { return m_directAddress; }
    // "Журнал обмена", made on first use; nullptr before.
    TrafficWindow* trafficWindow() const { return m_trafficWindow; }
    // "Поиск ПЧ на линии", made on first use; nullptr before.
    void showLineScan();
    LineScanDialog* lineScanDialog() const { return m_lineScan; }

    // --- service ------------------------------------------------------------------------------
    void showAbout();
    void showHelpContents();
    void launchFlasher();

    // --- SchemaWindowHost ---------------------------------------------------------------------
    void addRecentFile(const QString& path) override;
    bool isOscilloscopeOpen() const override { return m_oscilloscopeOpen; }
    void setOscilloscopeOpen(bool open) { m_oscilloscopeOpen = open; }
    void closeOscilloscope() override;
    // "Осциллограф": the one oscilloscope window, opened for this schema window.
    void openOscilloscope(SchemaWindow* form);
    OscilloscopeWindow* oscilloscope() const;
    bool saveSchema(SchemaWindow* form) override;
    QList<int> mainColumnWidths() const override { return m_columnWidths; }
    void setMainColumnWidths(const QList<int>& widths) override { m_columnWidths = widths; }

    // The program's first showing: the size and place the window had when it last closed,
    // moved onto the screen if it no longer fits there; maximised the first time.
    void showOnScreen();

    // Settings: restored when the window is first shown, saved when it closes.
    void restoreSettings();
    void saveSettings() const;
    // The group earlier versions stored these settings under, kept for their users.
    static QString settingsGroup() { return QStringLiteral("TMainForm"); }

signals:
    // Commands whose work belongs to the link, oscilloscope and export parts of the program.
    void connectSetupRequested(SchemaWindow* form);
    void directSendRequested(SchemaWindow* form);
    void oscilloscopeRequested(SchemaWindow* form);
    void oscilloscopeRaiseRequested();
    void oscilloscopeCloseRequested();
    // A schema window has loaded and is about to be shown (the link is wired here).
    void schemaWindowCreated(SchemaWindow* form);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Writes the window's schema to path (the replace question already answered); a failure
    // is reported. Saved: no longer modified, and first among the recent files.
    bool writeSchema(SchemaWindow* form, const QString& path);
    // The window New makes from its dialog's type, size, name, description and dates.
    SchemaWindow* newSchemaFrom(const SchemaParamsDialog& dialog);
    void followTrafficLog();
    void createActions();
    void createMenus();
    void createToolBar();
    void createDriveMenu();
    void syncDriveCommands();
    void firstShow();
    void rebuildRecentMenu();
    void rebuildWindowMenu();
    void tileWindows(Qt::Orientation orientation);
    SchemaWindow* createSchemaWindow(SchemaOrigin origin);
    void showSchemaWindow(SchemaWindow* form);
    // A window closed or went away: the status line and the commands follow what is left.
    void forgetSchemaWindow();
    void onSubWindowActivated(QMdiSubWindow* window);
    void refreshSchemaPanels(SchemaWindow* form);
    void reportLoadFailure(const QString& path);
    void wireLink(SchemaWindow* form);
    void showLinkState(SchemaWindow* form);

    QMdiArea* m_mdi;
    StatusPanels* m_panels;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_driveMenu = nullptr;
    QList<QAction*> m_recentActions;
    QAction* m_recentSeparator = nullptr;
    HelpViewer* m_help;
    PasswordDialog* m_passwordDialog;
    DirectAddressDialog* m_directAddress;
    TrafficWindow* m_trafficWindow = nullptr;
    LineScanDialog* m_lineScan = nullptr;

    RecentFiles m_recent;
    QList<int> m_columnWidths;
    AccessGrant m_access;
    SchemaType m_lastNewType = SchemaType::Unknown;
    int m_lastNewPowerSize = 0;
    SchemaType m_rememberedType = SchemaType::Unknown;
    int m_rememberedPowerSize = 0;
    int m_newSchemaCount = 0;
    bool m_oscilloscopeOpen = false;
    QPointer<OscilloscopeWindow> m_oscilloscope;
    bool m_shown = false;
};
