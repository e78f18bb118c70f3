#include "schema_params_dialog.h"

#include "core/message_sink.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "gui/windows/help_topic.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The smallest moment a date row holds stands for "no date".
const QDateTime emptyMoment(QDate(1900, 1, 1), QTime(0, 0));

QDateTimeEdit* makeDateRow(QWidget* parent) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setCalendarPopup(true);
    edit->setMinimumDateTime(emptyMoment);
    edit->setSpecialValueText(QStringLiteral(" "));
    QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                           timeFormat.trimmed());
    return edit;
}

QString textOf(const QDateTimeEdit* edit) {
    if (edit->dateTime() <= emptyMoment)
        return QString();
    return SchemaDocument::dateTimeText(edit->dateTime());
}

} // namespace

SchemaParamsDialog::SchemaParamsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Параметры схемы"));
    HelpTopics::attach(this, HelpTopic::SchemaParameters);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Название"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    nameLabel->setBuddy(m_name);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    layout->addLayout(nameRow);

    // The parameters as a two-column property list.
    auto* inspector = new QFrame(this);
    inspector->setObjectName(QStringLiteral("ParamInspector"));
    inspector->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    inspector->setStyleSheet(QStringLiteral(
        "#ParamInspector { background: white; }"
        "#ParamInspector QLabel[inspectorCaption=\"true\"] {"
        " background: rgb(225, 234, 246); border-bottom: 1px solid rgb(200, 212, 230);"
        " padding: 3px 6px; }"));
    auto* grid = new QGridLayout(inspector);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(1);

    m_type = new QComboBox(inspector);
    for (SchemaType type : SchemaTypes::creatable)
        m_type->addItem(SchemaTypes::dialogEntry(type));
    // The type's whole text is what tells the types apart: the box is as wide as the longest.
    m_type->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_description = new QPlainTextEdit(inspector);
    m_description->setFixedHeight(64);
    m_created = makeDateRow(inspector);
    m_modified = makeDateRow(inspector);
    m_power = new QComboBox(inspector);

    struct Row {
        const char* key;
        const char* caption;
        QWidget* editor;
    };
    const Row rows[] = {
        {"sSchemaType", "Тип схемы", m_type},        {"sDescription", "Описание", m_description},
        {"sCreateDate", "Дата создания", m_created}, {"sModifyDate", "Дата изменения", m_modified},
        {"sPower", "Типоразмер", m_power},
    };
    int r = 0;
    for (const Row& row : rows) {
        auto* caption = new QLabel(QString::fromUtf8(row.caption), inspector);
        caption->setProperty("inspectorCaption", true);
        caption->setAlignment(Qt::AlignLeft |
                              (row.editor == m_description ? Qt::AlignTop : Qt::AlignVCenter));
        caption->setMinimumWidth(120);
        caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        row.editor->setObjectName(QString::fromLatin1(row.key));
        grid->addWidget(caption, r, 0);
        grid->addWidget(row.editor, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(inspector, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_confirm = new QPushButton(QStringLiteral("Да"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_confirm->setDefault(true);
    cancel->setAutoDefault(false);
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, &SchemaParamsDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_type->isEnabled() && index >= 0)
            fillPowerSizes(SchemaTypes::fromCode(index + 1));
    });
    fillPowerSizes(SchemaType::Sio);
    resize(sizeHint().expandedTo(QSize(780, 320)));
}

QString SchemaParamsDialog::name() const {
    return m_name->text();
}
void SchemaParamsDialog::setName(const QString& name) {
    m_name->setText(name);
}

int SchemaParamsDialog::typeIndex() const {
    return m_type->currentIndex();
}

void SchemaParamsDialog::setTypeIndex(int index) {
    if (index == m_type->currentIndex())
        fillPowerSizes(
            SchemaTypes::fromCode(index + 1)); // the list follows even when the entry stays
    else
        m_type->setCurrentIndex(index);
}

SchemaType SchemaParamsDialog::type() const {
    return SchemaTypes::fromCode(typeIndex() + 1);
}

void SchemaParamsDialog::setType(SchemaType type) {
    setTypeIndex(SchemaTypes::code(type) - 1);
}

int SchemaParamsDialog::powerIndex() const {
    return m_power->currentIndex();
}

void SchemaParamsDialog::setPowerIndex(int index) {
    // A size the list does not have falls back to its first entry.
    m_power->setCurrentIndex(index >= 0 && index < m_power->count() ? index : 0);
}

QString SchemaParamsDialog::powerText() const {
    return m_power->currentText();
}

QStringList SchemaParamsDialog::powerEntries() const {
    QStringList out;
    for (int i = 0; i < m_power->count(); ++i)
        out << m_power->itemText(i);
    return out;
}

void SchemaParamsDialog::fillPowerSizes(SchemaType type) {
    const QString previous = m_power->currentText();
    const QStringList sizes = SchemaTypes::powerSizes(type);
    m_power->clear();
    m_power->addItems(sizes);
    const int keep = sizes.indexOf(previous);
    m_power->setCurrentIndex(keep >= 0 ? keep : 0);
}

void SchemaParamsDialog::setTypeAndPowerReadOnly(bool readOnly) {
    m_type->setEnabled(!readOnly);
    m_power->setEnabled(!readOnly);
}

void SchemaParamsDialog::showFixedType(SchemaType type, int powerSize) {
    const QSignalBlocker block(m_type);
    if (SchemaTypes::isCreatable(type)) {
        m_type->setCurrentIndex(SchemaTypes::code(type) - 1);
    } else {
        // VSO and VR are not offered for creation; their own entry shows what the file holds.
        m_type->addItem(SchemaTypes::shortName(type) + QStringLiteral(" - ") +
                        SchemaTypes::description(type));
        m_type->setCurrentIndex(m_type->count() - 1);
    }
    m_power->clear();
    m_power->addItems(SchemaTypes::powerSizes(type));
    m_power->setCurrentIndex(powerSize - 1);
}

QString SchemaParamsDialog::description() const {
    return m_description->toPlainText();
}
void SchemaParamsDialog::setDescription(const QString& text) {
    m_description->setPlainText(text);
}

void SchemaParamsDialog::setCreateDate(const QDateTime& moment) {
    m_created->setDateTime(moment);
}
void SchemaParamsDialog::setModifyDate(const QDateTime& moment) {
    m_modified->setDateTime(moment);
}

void SchemaParamsDialog::setCreateDateText(const QString& text) {
    const QDateTime moment = parseDateTime(text);
    m_created->setDateTime(moment.isValid() ? moment : emptyMoment);
}

void SchemaParamsDialog::setModifyDateText(const QString& text) {
    const QDateTime moment = parseDateTime(text);
    m_modified->setDateTime(moment.isValid() ? moment : emptyMoment);
}

QString SchemaParamsDialog::createDateText() const {
    return textOf(m_created);
}
QString SchemaParamsDialog::modifyDateText() const {
    return textOf(m_modified);
}
QDateTime SchemaParamsDialog::createDate() const {
    return m_created->dateTime();
}
QDateTime SchemaParamsDialog::modifyDate() const {
    return m_modified->dateTime();
}

QDateTime SchemaParamsDialog::parseDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    const QString formats[] = {
        locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + timeFormat.trimmed(),
        locale.dateTimeFormat(QLocale::ShortFormat),
        QStringLiteral("dd.MM.yyyy H:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
    };
    for (const QString& format : formats) {
        QDateTime moment = locale.toDateTime(trimmed, format);
        if (moment.isValid()) {
            // Two-digit years of short formats read as the 1900s; schemas are younger.
            if (moment.date().year() < 1950 && !format.contains(QLatin1String("yyyy")))
                moment = moment.addYears(100);
            return moment;
        }
    }
    return QDateTime();
}

void SchemaParamsDialog::confirm() {
    if (m_name->text().isEmpty()) {
        messages().warning(QStringLiteral("Введите имя файла схемы."));
        m_name->setFocus();
        return;
    }
    if (m_nameCheck && !m_nameCheck(m_name->text())) {
        m_name->setFocus();
        return;
    }
    accept();
}
