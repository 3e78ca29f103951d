#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// The four route operations. View-models and QML call it; the window's StackView carries the
// requests out. Pages are created with the properties `routeName`, `title` and `argument`.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The drawer's entries, from the route table: maps with `routeName`, `text` (the screen's
    // title) and `objectName`, in the table's order.
    Q_PROPERTY(QVariantList drawerEntries READ drawerEntries CONSTANT)

public:
    // Not default-constructible, so that QML takes the window's instance from create().
    explicit Navigator(QObject* parent);

    static Navigator* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void push(const QString& routeName, const QVariant& argument = {});
    Q_INVOKABLE void replace(const QString& routeName, const QVariant& argument = {});
    // A new song list becomes the only page.
    Q_INVOKABLE void resetToHome();
    // Where a drawer entry leads: a new song list as the only page, or the screen in place
    // of the current one.
    Q_INVOKABLE void open(const QString& routeName);
    // Closes the current page.
    Q_INVOKABLE void close();
    // Closes every page above the bottom one.
    Q_INVOKABLE void closeToBottom();

    // A screen that asks before it is left (an editor with unsaved changes). While its
    // `unsavedChanges` property is true, every request above waits and the screen's
    // `askToLeave()` is called; its answer is leave() or stay(). One guard at a time; a guard
    // that goes is forgotten.
    void setLeaveGuard(QObject* guard);
    // Carries out the request that waited for the guard's answer, or drops it.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void stay();

    // The page properties for a route: what the StackView hands to the new page.
    Q_INVOKABLE static QVariantMap pageProperties(const QString& routeName,
                                                  const QVariant& argument = {});
    Q_INVOKABLE static QUrl pageUrl(const QString& routeName);
    // The title the route table gives the screen, in the language shown; empty for the screens
    // that name themselves.
    Q_INVOKABLE static QString routeTitle(const QString& routeName);
    // Whether two route arguments name the same thing: the same text, or maps with the same
    // entries. The window returns to a page whose route and argument match instead of stacking
    // a copy.
    Q_INVOKABLE static bool sameArgument(const QVariant& a, const QVariant& b);
    static QVariantList drawerEntries();

signals:
    void pushRequested(const QUrl& url, const QVariantMap& properties);
    void replaceRequested(const QUrl& url, const QVariantMap& properties);
    void resetRequested(const QUrl& url, const QVariantMap& properties);
    void closeRequested();
    void closeToBottomRequested();

private:
    // True when the guard holds `request` back until it has asked.
    bool heldBack(std::function<void()> request);

    QPointer<QObject> m_leaveGuard;
    std::function<void()> m_waiting;
};
