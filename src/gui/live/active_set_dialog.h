#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// "Выбор активного набора параметров": the four parameter sets, the current one selected.
class ActiveSetDialog : public QDialog {
    Q_OBJECT
public:
    explicit ActiveSetDialog(int currentSet, QWidget* parent = nullptr);

    // The chosen set, 1..4.
    int chosenSet() const;

    QListWidget* setList() const { return m_list; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QListWidget* m_list;
    QPushButton* m_apply;
    QPushButton* m_cancel;
};
