#include "app/navigator.h"

#include "app/route_table.h"

Navigator::Navigator(QObject* parent)
    : QObject(parent) {}

Navigator* Navigator::create(QQmlEngine*, QJSEngine*) {
    Navigator* instance = &navigator();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QVariantMap Navigator::pageProperties(const QString& routeName, const QVariant& argument) {
    const Route& route = RouteTable::resolve(routeName);
    return {{QStringLiteral("routeName"), route.name},
            {QStringLiteral("title"), route.title},
            {QStringLiteral("argument"), argument}};
}

QUrl Navigator::pageUrl(const QString& routeName) {
    return RouteTable::resolve(routeName).url();
}

void Navigator::push(const QString& routeName, const QVariant& argument) {
    emit pushRequested(pageUrl(routeName), pageProperties(routeName, argument));
}

void Navigator::replace(const QString& routeName, const QVariant& argument) {
    emit replaceRequested(pageUrl(routeName), pageProperties(routeName, argument));
}

void Navigator::resetToHome() {
    const QString home = QStringLiteral("/");
    emit resetRequested(pageUrl(home), pageProperties(home));
}

void Navigator::close() {
    emit closeRequested();
}

void Navigator::closeToBottom() {
    emit closeToBottomRequested();
}

Navigator& navigator() {
    static Navigator* const instance = new Navigator(nullptr);
    return *instance;
}
