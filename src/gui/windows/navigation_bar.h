#pragma once

#include <QList>
#include <QScrollArea>

#include <QPointer>
#include <QPushButton>

class QAction;
class QToolButton;
class QVBoxLayout;

// A link of the navigation bar: shows its action's text and follows its enabled and visible
// state; a click triggers the action. A bar narrower than the text wraps it onto more lines;
// only a word wider than the bar is cut, and the tooltip then has the whole text.
class NavigationLink : public QPushButton {
    Q_OBJECT
public:
    NavigationLink(QAction* action, QWidget* parent = nullptr);
    QAction* action() const { return m_action; }
    // The action's text, whole.
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text on lines no wider than `room`, broken between words.
    static QString wrappedText(const QFontMetrics& metrics, const QString& text, int room);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void showText();
    QPointer<QAction> m_action;
    QString m_fullText;
};

// One group of the schema window's navigation bar: a caption that folds the group, and links
// that run actions (enabled and shown as their actions are).
class NavigationGroup : public QWidget {
    Q_OBJECT
public:
    NavigationGroup(const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    NavigationLink* addLink(QAction* action);
    QList<NavigationLink*> links() const { return m_links; }
    void setExpanded(bool expanded);
    bool isExpanded() const;

private:
    QToolButton* m_header;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QList<NavigationLink*> m_links;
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
