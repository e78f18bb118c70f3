#include "compare_window.h"

#include "core/message_sink.h"
#include "core/program_folder.h"
#include "gui/params/param_tree.h"
#include "gui/windows/file_dialogs.h"
#include "params/schema_editor.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const int rowIndexRole = Qt::UserRole + 1;

// The rows that choose the display units of speeds and angles.
bool isUnitRow(const QString& name) {
    return name == QLatin1String("Units_Nr") || name == QLatin1String("Units_Ar");
}

} // namespace

CompareWindow::CompareWindow(const QVector<CompareModel::Row>& rows, const QString& titleA,
                             const QString& titleB, SchemaEditor* editor, QWidget* parent)
    : QWidget(parent, Qt::Window), m_rows(rows), m_titleA(titleA), m_titleB(titleB),
      m_editor(editor) {
    setObjectName(QStringLiteral("TCompareForm"));
    setWindowTitle(QStringLiteral("Сравнение: %1 и %2").arg(titleA, titleB));

    m_header = new QLabel(this);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("Фильтр по названию и имени"));
    m_filter->setClearButtonEnabled(true);
    m_onlyDifferences = new QCheckBox(QStringLiteral("только различия"), this);
    m_onlyDifferences->setChecked(true);

    m_table = new QTreeWidget(this);
    m_table->setColumnCount(ColumnCount);
    m_table->setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Имя"),
                              QStringLiteral("Единица"), QStringLiteral("Значение A"),
                              QStringLiteral("Значение B")});
    m_table->headerItem()->setToolTip(ValueAColumn, titleA);
    m_table->headerItem()->setToolTip(ValueBColumn, titleB);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setRootIsDecorated(true);
    m_table->header()->resizeSection(CaptionColumn, 320);

    m_take = new QPushButton(QStringLiteral("Взять значения из B"), this);
    m_take->setEnabled(false);
    m_save = new QPushButton(QStringLiteral("Сохранить в CSV…"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(m_filter, 1);
    top->addWidget(m_onlyDifferences);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_take);
    bottom->addStretch(1);
    bottom->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    connect(m_filter, &QLineEdit::textChanged, this, [this] { fillTable(); });
    connect(m_onlyDifferences, &QCheckBox::toggled, this, [this] { fillTable(); });
    connect(m_table, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_take->setEnabled(m_editor && !m_table->selectedItems().isEmpty()); });
    connect(m_take, &QPushButton::clicked, this, [this] { takeSelected(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveCsv(); });

    fillTable();
    // Wide enough for the columns, within the screen.
    int wanted = 2 * layout->contentsMargins().left() + 2 * m_table->frameWidth() +
                 m_table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < ColumnCount; ++column)
        wanted += m_table->columnWidth(column);
    int widest = wanted;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        widest = screen->availableGeometry().width() * 9 / 10;
    resize(std::clamp(wanted, 900, std::max(900, widest)), 600);
}

QString CompareWindow::headerText() const {
    return m_header->text();
}

void CompareWindow::updateHeader() {
    m_header->setText(QStringLiteral("Различий: %1").arg(CompareModel::differenceCount(m_rows)));
}

void CompareWindow::fillTable() {
    m_table->clear();
    const QVector<int> shown =
        CompareModel::visibleRows(m_rows, m_filter->text(), m_onlyDifferences->isChecked());
    for (const CompareModel::Run& run : CompareModel::runs(m_rows, shown)) {
        QTreeWidgetItem* parent = nullptr;
        if (!run.groupKey.isEmpty()) {
            parent = new QTreeWidgetItem(m_table, {m_rows[run.rows.first()].group});
            parent->setFlags(Qt::ItemIsEnabled);
            parent->setExpanded(true);
        }
        for (int i : run.rows) {
            const CompareModel::Row& row = m_rows[i];
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_table);
            item->setText(CaptionColumn, row.caption);
            item->setText(NameColumn, row.name);
            item->setText(UnitColumn, row.unit);
            item->setText(ValueAColumn, row.valueA);
            item->setText(ValueBColumn, row.valueB);
            item->setData(CaptionColumn, rowIndexRole, i);
            if (row.differs) {
                QFont bold = item->font(ValueBColumn);
                bold.setBold(true);
                item->setFont(ValueAColumn, bold);
                item->setFont(ValueBColumn, bold);
            }
        }
    }
    m_table->expandAll();
    fitColumns();
    updateHeader();
}

void CompareWindow::fitColumns() {
    // The name, the unit and both values whole (a choice's text is long); a value beyond the
    // cap is cut, and the column can be widened by hand.
    constexpr int maxColumnWidth = 360;
    for (int column : {int(NameColumn), int(UnitColumn), int(ValueAColumn), int(ValueBColumn)}) {
        m_table->resizeColumnToContents(column);
        m_table->setColumnWidth(column, std::min(m_table->columnWidth(column), maxColumnWidth));
    }
}

QStringList CompareWindow::shownNames() const {
    QStringList names;
    for (QTreeWidgetItemIterator it(m_table); *it; ++it) {
        if ((*it)->data(CaptionColumn, rowIndexRole).isValid())
            names << (*it)->text(NameColumn);
    }
    return names;
}

int CompareWindow::takeSelected() {
    if (!m_editor)
        return 0;
    QVector<int> selected;
    for (QTreeWidgetItem* item : m_table->selectedItems()) {
        const QVariant index = item->data(CaptionColumn, rowIndexRole);
        if (index.isValid())
            selected << index.toInt();
    }
    // B's values are taken as its document stores them, so a unit row taken in the same
    // selection changes nothing about the others.
    int taken = 0;
    bool unitTaken = false;
    QStringList refused;
    for (int i : std::as_const(selected)) {
        CompareModel::Row& row = m_rows[i];
        if (!row.inA || !row.inB || !row.differs)
            continue;
        if (m_editor->isReadOnly(row.name)) {
            refused << row.name;
            continue;
        }
        QString error;
        if (!m_editor->commitStoredValue(TreeKind::Main, row.name, CommitFrom::User, row.storedB,
                                         &error)) {
            refused << row.name;
            continue;
        }
        ++taken;
        unitTaken = unitTaken || isUnitRow(row.name);
    }
    if (!refused.isEmpty()) {
        messages().warning(QStringLiteral("Значения не приняты (параметр недоступен для "
                                          "изменения):\n") +
                           refused.join(QStringLiteral(", ")));
    }
    if (taken > 0 && m_recompare) {
        // A shows what the commit made of the values (snapped, clamped, rules applied), and
        // they differ as values, compared again. Rows that cannot be made again keep showing
        // what was compared.
        QVector<CompareModel::Row> again = m_recompare(unitTaken);
        if (!again.isEmpty())
            m_rows = std::move(again);
    }
    fillTable();
    return taken;
}

bool CompareWindow::saveCsv() {
    FileDialogs::Request request;
    request.caption = QStringLiteral("Сохранить сравнение");
    request.folder = ProgramFolder::dataFolder();
    request.fileName = QStringLiteral("Сравнение.csv");
    request.filters = {QStringLiteral("Файлы CSV (*.csv)")};
    request.defaultSuffix = QStringLiteral("csv");
    request.confirmOverwrite = true;
    const QString path = FileDialogs::instance().saveFile(this, request);
    if (path.isEmpty())
        return false;
    if (!writeCsv(path)) {
        messages().error(QStringLiteral("Ошибка сохранения файла \"%1\" !").arg(path));
        return false;
    }
    return true;
}

bool CompareWindow::writeCsv(const QString& path, QString* error) const {
    const QVector<int> shown =
        CompareModel::visibleRows(m_rows, m_filter->text(), m_onlyDifferences->isChecked());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write("\xEF\xBB\xBF");
    file.write(CompareModel::toCsv(m_rows, shown).toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
