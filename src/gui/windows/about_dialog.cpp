#include "about_dialog.h"

#include "core/app_info.h"
#include "gui/windows/app_icons.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

bool openWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
bool (*urlOpener)(const QUrl&) = openWithDesktop;

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

void AboutDialog::setUrlOpener(bool (*opener)(const QUrl&)) {
    urlOpener = opener ? opener : openWithDesktop;
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("О программе ") + AppInfo::title());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(18, 14, 18, 14);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(AppIcons::icon(AppIcons::Picture::Program).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    auto* title =
        new QLabel(QStringLiteral("Управляющий интерфейс Torvane v") + AppInfo::version(), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    top->addWidget(title, 1);
    layout->addLayout(top);

    layout->addWidget(separator(this));
    // The core and the schema format go with the program's version; the drive firmware it was
    // made for is fixed.
    for (const QString& line : {QStringLiteral("Версия ядра: ") + AppInfo::version(),
                                QStringLiteral("Версия схем: ") + AppInfo::version(),
                                QStringLiteral("Версия ПО ПЧ: 060315")})
        layout->addWidget(new QLabel(line, this));
    layout->addWidget(separator(this));

    layout->addWidget(new QLabel(AppInfo::makerName(), this));
    const QString address = AppInfo::makerWebAddress();
    m_link = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff;\">%1</a>")
                            .arg(address.toHtmlEscaped()),
                        this);
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_link->setCursor(Qt::PointingHandCursor);
    connect(m_link, &QLabel::linkActivated, this, [this](const QString& link) {
        urlOpener(QUrl(link));
        emit linkOpened(link);
    });
    layout->addWidget(m_link);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    layout->setSizeConstraint(QLayout::SetFixedSize);
}
