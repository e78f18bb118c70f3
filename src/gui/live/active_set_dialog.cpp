#include "active_set_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int SetCount = 4;
}

ActiveSetDialog::ActiveSetDialog(int currentSet, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выбор активного набора параметров"));
    // The list is narrow; without this the window manager cuts the title short. Title bars
    // usually draw in a bold, somewhat larger face and keep room for an icon and three buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 140);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Текущий активный набор параметров:"), this));
    m_list = new QListWidget(this);
    for (int n = 1; n <= SetCount; ++n)
        m_list->addItem(QStringLiteral("Набор %1").arg(n));
    // A schema with no valid set shows the first.
    m_list->setCurrentRow(currentSet >= 1 && currentSet <= SetCount ? currentSet - 1 : 0);
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * SetCount + 2 * m_list->frameWidth() + 4);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_apply = new QPushButton(QStringLiteral("Применить"), this);
    m_apply->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int ActiveSetDialog::chosenSet() const {
    return std::max(0, m_list->currentRow()) + 1;
}
