#pragma once

#include <QList>
#include <QScrollArea>

class QAction;
class QToolButton;
class QVBoxLayout;

// One group of the schema window's navigation bar: a caption that folds the group, and links
// that run actions (enabled and shown as their actions are).
class NavigationGroup : public QWidget {
    Q_OBJECT
public:
    NavigationGroup(const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    QToolButton* addLink(QAction* action);
    QList<QToolButton*> links() const { return m_links; }
    void setExpanded(bool expanded);
    bool isExpanded() const;

private:
    QToolButton* m_header;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QList<QToolButton*> m_links;
};

// The navigation bar beside the pages of a schema window.
class NavigationBar : public QScrollArea {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);

    NavigationGroup* addGroup(const QString& caption);
    QList<NavigationGroup*> groups() const { return m_groups; }
    NavigationGroup* group(const QString& caption) const;

private:
    QVBoxLayout* m_layout;
    QList<NavigationGroup*> m_groups;
};
