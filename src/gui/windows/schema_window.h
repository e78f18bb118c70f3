#pragma once

#include "core/schema_types.h"
#include "gui/live/live_operations.h"
#include "gui/windows/schema_window_host.h"
#include "link/connection_settings.h"
#include "live/schema_workspace.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

class ActiveSetCommand;
class CompareCommands;
class ControlPanel;
class DiagramPage;
class DriveLink;
class LiveMonitors;
class NavigationBar;
class SectionTransfer;
class QAction;

class QScrollArea;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class SchemaEditor;
class SchemaWindowHost;
class StatusPanel;
class TripBanner;

// The window of one open schema: it shows the schema's workspace (document, register map,
// trees, drive link, transfers) on its pages, draws the diagram and carries the task commands.
// It sits in a sub-window of the main window; the caption is the schema's path.
class SchemaWindow : public QWidget {
    Q_OBJECT
public:
    enum Page { ModesPage = 0, ParamsPage = 1, SchemaPage = 2 };

    // A schema file to open (the window starts in the opening state) or a new schema made
    // from a template.
    SchemaWindow(SchemaWindowHost* host, SchemaOrigin origin, QWidget* parent = nullptr);
    ~SchemaWindow() override;

    // --- document ---------------------------------------------------------------------
    // Load steps: NodesMaxList, the document, recent files, register map, access level,
    // power-size limits for a new schema, diagram and trees. False when the schema cannot be
    // used; *error then says why.
    bool loadSchema(const QString& path, QString* error = nullptr);
    // ModifyDate, Name, write; the path becomes the window's path either way.
    bool saveSchema(const QString& path, QString* error = nullptr);
    void setSchemaFileName(const QString& path);
    // True when path names the file this window loaded or last saved (links and relative
    // paths resolved).
    bool holdsFile(const QString& path) const;
    // Writing to path may replace a file: true when nothing is there, when it is this window's
    // own file (unless evenOwnFile) or when the user agreed before; otherwise the user is asked.
    bool confirmReplace(const QString& path, bool evenOwnFile = false);
    static QString replaceQuestion(const QString& path);
    void setModified(bool modified);
    // "Параметры схемы" of this window. True when the dialog was confirmed.
    bool editSchemaParams();

    // A new schema from the template of a creatable type, with a power size (1-based).
    bool createFromTemplate(SchemaType type, int powerSize, const QString& name,
                            QString* error = nullptr);

    QString schemaValue(const QString& name) const { return document().value(name); }
    void setSchemaValue(const QString& name, const QString& value) {
        document().setValue(name, value);
    }
    // The type as loaded: the window's rules, diagram and transfers follow it.
    SchemaType schemaType() const { return m_workspace->schemaType(); }
    int powerSize() const { return document().powerSize(); }
    int currParamSet() const { return document().currParamSet(); }
    void setPowerSize(int size) { document().setPowerSize(size); }
    void setCurrParamSet(int set) { document().setCurrParamSet(set); }
    // Short name and description of a type; two empty texts for Unknown.
    static std::pair<QString, QString> schemaTypeNames(SchemaType type);
    QString powerSizeText(int n) const;

    SchemaWorkspace* workspace() const { return m_workspace.get(); }
    SchemaDocument& document() { return m_workspace->document(); }
    const SchemaDocument& document() const { return m_workspace->document(); }
    const RegisterMap& registerMap() const { return m_workspace->registerMap(); }
    SchemaEditor* editor() const { return m_workspace->editor(); }
    // The drive link (master, request engine, connection state) and the bulk transfers;
    // nullptr until the schema is loaded.
    DriveLink* link() const { return m_workspace->link(); }
    SectionTransfer* transfer() const { return m_workspace->transfer(); }
    // Monitoring, the status line and the single-parameter monitor of the link.
    LiveMonitors* liveMonitors() const { return LiveOperations::monitors(m_workspace.get()); }
    StatusPanel* statusPanel() const { return m_statusPanel; }
    // The strip above the pages that shows a trip; hidden while there is none.
    TripBanner* tripBanner() const { return m_tripBanner; }
    // "Сравнить со схемой…" and "Сравнить с ПЧ"; nullptr until the schema is loaded.
    CompareCommands* compare() const { return m_compare.get(); }
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }
    bool isOpening() const { return m_opening; }
    // Said "closing": the window is on its way out, though its sub-window may still be there.
    bool isClosing() const { return m_closing; }
    bool isOpenedFromFile() const { return m_openedFromFile; }
    QString typeLabel() const { return m_typeLabel; }
    // Short name, hyphen and power-size text from the document (VIC-32 А).
    void updateTypeLabel();
    // The parameter set the diagram shows (it follows the active set when next seen); the
    // active set for a schema without a diagram.
    int shownParamSet() const;

    // --- access and link state ----------------------------------------------------------
    // The program's grant (the window's own without a host), and its level.
    const AccessGrant* access() const;
    AccessLevel accessLevel() const;
    // The grant changed: the tree's editing rights, the diagram and the commands that depend
    // on the level follow.
    void applyAccess();
    bool isOnline() const;
    // A line given as "key=value" words (port, mode rtu|ascii, baud, data-bits, parity
    // none|odd|even, stop-bits, address) over the base settings; nothing when a word is not
    // understood.
    static std::optional<ConnectionSettings> runLine(const QString& text,
                                                     const ConnectionSettings& base);
    // The link starts on this line instead of the settings stored for the schema (a drive
    // found on a line); the refresh period stays the window's own.
    void presetLinkSettings(const ConnectionSettings& settings);

    // --- closing --------------------------------------------------------------------------
    // The closing questions; true when the window may close.
    bool queryClose();
    // Asked before "Разъединиться с ПЧ" and before closing while the drive is enabled; either
    // way the drive gets reference 0 before the line closes.
    static QString disconnectQuestion();
    static QString closeQuestion();
    // Asked before "Параметры схемы в ПЧ" with the number of values it writes, and before
    // "Параметры ПЧ в схему" while edits are not yet written, with their number.
    static QString transmitQuestion(int count);
    static QString receiveQuestion(int edits);
    // True when the drive is enabled (ENABLE on a connected link): leaving it asks first.
    bool driveEnabled() const;
    // The sub-window holding this form; its close requests come here first.
    void attachSubWindow(QMdiSubWindow* window);
    QMdiSubWindow* subWindow() const { return m_subWindow; }

    // --- pages ----------------------------------------------------------------------------
    QTabWidget* pages() const { return m_pages; }
    int currentPage() const;
    void setCurrentPage(int page);
    NavigationBar* navigationBar() const { return m_nav; }
    // Room beside the monitor tree for the status and control panels.
    QVBoxLayout* modesSideArea() const { return m_modesSideLayout; }
    // The "Режимы" page: it scrolls when the window is smaller than its panels and values need.
    QScrollArea* modesPage() const { return m_modesPage; }
    // The monitored values show at least this many rows, however small the window.
    static constexpr int MonitorMinimumRows = 8;
    // The monitored names are never cut below this width.
    static constexpr int MonitorMinimumNameWidth = 160;
    // The diagram page (chart and parameter blocks); nullptr until the schema is loaded.
    DiagramPage* diagramPage() const { return m_diagram; }
    QString chartFile() const;

    // Task commands; their drive work is wired by the link and live layers.
    QAction* connectAction;
    QAction* disconnectAction;
    QAction* receiveAllAction;
    QAction* transmitAllAction;
    QAction* transmitEditedAction;
    QAction* compareWithDriveAction;
    QAction* stopTransferAction;
    QAction* toggleMonitoringAction;
    QAction* readStatusLineAction;
    QAction* determineSensorAngleAction;
    QAction* resetSettingsAction;
    QAction* startAutoSetupAction;
    QAction* selectParamSetAction;
    // Parameter group navigation.
    QAction* expandAllAction;
    QAction* collapseAllAction;
    QAction* refreshShownValuesAction;

signals:
    void pathChanged(const QString& path);
    void modifiedChanged(bool modified);
    void onlineChanged(bool online);
    void focusedPathChanged(const QString& path);
    void activeParamSetChanged(int set);
    // Closing goes ahead: the link disconnects and stores its settings.
    void closing();
    // The level was applied: diagram inspectors follow (read-only at the basic level).
    void accessApplied();
    // A page change left the diagram behind the document.
    void diagramRefreshRequested();
    void pageChanged(int page);
    // Link state, lamps or the enabled link commands changed (the main window's panels and
    // commands follow the active window).
    void linkStateChanged();
    void lampsChanged();
    void linkCommandsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildActions();
    void buildPages();
    void buildNavigation();
    void placeTrees();
    // Columns as wide as their captions and texts need; the last one takes the room left.
    void fitColumns();
    // The monitored values keep a size they can be read at; the page scrolls below it.
    void keepMonitorReadable();
    void fitMonitorNames();
    // The navigation bar's share of the window's width, until the user moves the divider.
    void placeNavigation();
    bool buildDiagram(bool withTrees);
    void onPageChanged(int page);
    // The window's side of the link: its commands, state and the transfers' views.
    void wireLink();
    // The window's side of monitoring and the status line: commands and the status panel.
    void attachMonitoring();
    void attachCompare();
    void syncLinkActions();
    // The line of this run (TORVANE_LINK), for a schema without settings of its own.
    void takeRunLine();
    // "Параметры схемы в ПЧ" and "Параметры ПЧ в схему", each after its question; "Нет"
    // sends nothing.
    void transmitAllAsked();
    void receiveAllAsked();
    // "Разъединиться с ПЧ": asks first while the drive is enabled.
    void disconnectAsked();
    // The user's answer to leaving an enabled drive; true (nothing asked) when it is not.
    bool confirmLeavingDrive(const QString& question) const;
    // The control panel with its cyclogram, the procedures and the active-set command.
    void attachControl();

    SchemaWindowHost* m_host;
    std::unique_ptr<SchemaWorkspace> m_workspace;
    StatusPanel* m_statusPanel = nullptr;
    TripBanner* m_tripBanner = nullptr;
    ControlPanel* m_controlPanel = nullptr;
    ActiveSetCommand* m_activeSet = nullptr;
    std::unique_ptr<CompareCommands> m_compare;
    bool m_linkSettingsRestored = false;
    std::optional<ConnectionSettings> m_presetLink; // until the first showing takes it
    QString m_path;
    QString m_heldFile;      // canonical path of the file loaded or last saved
    QString m_replaceAgreed; // canonical path of a file the user agreed to replace
    QString m_typeLabel;
    bool m_modified = false;
    bool m_openedFromFile;
    bool m_opening;
    bool m_closing = false;
    bool m_outOfDate = false;
    int m_newPowerSize = 0;
    AccessGrant m_ownAccess;
    int m_lastPage = ModesPage;

    NavigationBar* m_nav = nullptr;
    QTabWidget* m_pages = nullptr;
    QSplitter* m_splitter = nullptr;
    QSplitter* m_modesSplitter = nullptr;
    bool m_navigationMoved = false;
    int m_monitorNameWidth = 0; // the names whole
    int m_monitorValueRoom = 0; // what a number beside them needs
    QScrollArea* m_modesPage = nullptr;
    QWidget* m_paramsPage = nullptr;
    QWidget* m_modesSide = nullptr;
    QVBoxLayout* m_modesSideLayout = nullptr;
    QWidget* m_diagramHolder = nullptr;
    DiagramPage* m_diagram = nullptr;
    QPointer<QMdiSubWindow> m_subWindow;
    class NavigationGroup* m_paramGroups = nullptr;
};
