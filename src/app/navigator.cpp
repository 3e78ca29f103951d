#include "app/navigator.h"

#include "app/route_table.h"

namespace {
QVariantMap propertiesOf(const Route& route, const QVariant& argument) {
    return {{QStringLiteral("routeName"), route.name},
            {QStringLiteral("title"), route.title},
            {QStringLiteral("argument"), argument}};
}
} // namespace

Navigator::Navigator(QObject* parent)
    : QObject(parent) {}

Navigator* Navigator::create(QQmlEngine*, QJSEngine*) {
    Navigator* instance = &navigator();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QVariantMap Navigator::pageProperties(const QString& routeName, const QVariant& argument) {
    return propertiesOf(RouteTable::resolve(routeName), argument);
}

QUrl Navigator::pageUrl(const QString& routeName) {
    return RouteTable::resolve(routeName).url();
}

// Each request resolves its name once, so an unknown name is logged once.
void Navigator::push(const QString& routeName, const QVariant& argument) {
    const Route& route = RouteTable::resolve(routeName);
    emit pushRequested(route.url(), propertiesOf(route, argument));
}

void Navigator::replace(const QString& routeName, const QVariant& argument) {
    const Route& route = RouteTable::resolve(routeName);
    emit replaceRequested(route.url(), propertiesOf(route, argument));
}

void Navigator::resetToHome() {
    const Route& route = RouteTable::resolve(RouteName::home);
    emit resetRequested(route.url(), propertiesOf(route, {}));
}

void Navigator::close() {
    emit closeRequested();
}

Navigator& navigator() {
    static Navigator* const instance = new Navigator(nullptr);
    return *instance;
}
