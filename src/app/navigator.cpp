/*
 * Turns route names into page URLs and property maps and announces each navigation request as a
 * signal. A request first passes heldBack(): if the guard has unsaved changes, the call is kept in
 * m_waiting as a closure and nothing is emitted. leave() runs that closure, which enters the same
 * method again from the top; stay() drops it. There is one slot, so a later held request replaces
 * the earlier one.
 */
#include "app/navigator.h"

#include "app/app_context.h"

#include "app/route_table.h"

#include <QJSValue>

namespace {
QVariantMap propertiesOf(const Route& route, const QVariant& argument) {
    return {{QStringLiteral("routeName"), route.name},
            {QStringLiteral("title"), route.shownTitle()},
            {QStringLiteral("argument"), argument}};
}
} // namespace

Navigator::Navigator(QObject* parent)
    : QObject(parent) {}

Navigator* Navigator::create(QQmlEngine* engine, QJSEngine*) {
    AppContext* context = AppContext::of(engine);
    if (!context)
        return nullptr;
    Navigator* instance = context->navigator();
    // Keeps the QML engine from deleting an object that the context hands out.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString Navigator::routeTitle(const QString& routeName) {
    return RouteTable::resolve(routeName).shownTitle();
}

QVariantMap Navigator::pageProperties(const QString& routeName, const QVariant& argument) {
    return propertiesOf(RouteTable::resolve(routeName), argument);
}

namespace {
// Arguments come back from QML as JavaScript values; compare what they hold.
QVariant plain(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}
} // namespace

bool Navigator::sameArgument(const QVariant& a, const QVariant& b) {
    const QVariant left = plain(a);
    const QVariant right = plain(b);
    // Two missing arguments match, a missing and a present one do not. Without this, a missing
    // argument would equal an empty string, as both read as empty text below.
    if (!left.isValid() || left.isNull() || !right.isValid() || right.isNull())
        return (!left.isValid() || left.isNull()) == (!right.isValid() || right.isNull());
    if (left.canConvert<QVariantMap>() && left.typeId() != QMetaType::QString &&
        right.canConvert<QVariantMap>() && right.typeId() != QMetaType::QString) {
        const QVariantMap leftMap = left.toMap();
        const QVariantMap rightMap = right.toMap();
        if (leftMap.keys() != rightMap.keys())
            return false;
        for (auto it = leftMap.cbegin(); it != leftMap.cend(); ++it) {
            // Values match as text: {id: 3} equals {id: "3"}, while an extra key has already
            // failed above.
            if (it.value().toString() != rightMap.value(it.key()).toString())
                return false;
        }
        return true;
    }
    return left.toString() == right.toString();
}

QUrl Navigator::pageUrl(const QString& routeName) {
    return RouteTable::resolve(routeName).url();
}

void Navigator::setLeaveGuard(QObject* guard) {
    m_leaveGuard = guard;
    // A request held for the previous guard must not run on the new one's answer.
    m_waiting = nullptr;
}

bool Navigator::heldBack(std::function<void()> request) {
    if (!m_leaveGuard || !m_leaveGuard->property("unsavedChanges").toBool())
        return false;
    // Stored before asking, since askToLeave may answer with leave() at once and would then find
    // nothing to run.
    m_waiting = std::move(request);
    QMetaObject::invokeMethod(m_leaveGuard, "askToLeave");
    return true;
}

void Navigator::leave() {
    // The slot is emptied before the call because the request goes through heldBack() again: if
    // unsavedChanges is still true, it stores itself anew and the guard is asked once more.
    std::function<void()> request = std::exchange(m_waiting, nullptr);
    if (request)
        request();
}

void Navigator::stay() {
    m_waiting = nullptr;
}

// Each request resolves its name once, so an unknown name is logged once.
void Navigator::push(const QString& routeName, const QVariant& argument) {
    if (heldBack([this, routeName, argument] { push(routeName, argument); }))
        return;
    const Route& route = RouteTable::resolve(routeName);
    emit pushRequested(route.url(), propertiesOf(route, argument));
}

void Navigator::replace(const QString& routeName, const QVariant& argument) {
    if (heldBack([this, routeName, argument] { replace(routeName, argument); }))
        return;
    const Route& route = RouteTable::resolve(routeName);
    emit replaceRequested(route.url(), propertiesOf(route, argument));
}

void Navigator::resetToHome() {
    if (heldBack([this] { resetToHome(); }))
        return;
    const Route& route = RouteTable::resolve(RouteName::home);
    emit resetRequested(route.url(), propertiesOf(route, {}));
}

void Navigator::open(const QString& routeName) {
    // Compares the resolved name, so an unknown one, which falls back to the home route, resets
    // the pages instead of replacing the current one.
    if (RouteTable::resolve(routeName).name == RouteName::home)
        resetToHome();
    else
        replace(routeName);
}

QVariantList Navigator::drawerEntries() {
    QVariantList entries;
    for (const Route& route : RouteTable::drawerRoutes()) {
        entries.append(QVariantMap{{QStringLiteral("routeName"), route.name},
                                   {QStringLiteral("text"), route.shownTitle()},
                                   {QStringLiteral("objectName"), route.drawerEntry}});
    }
    return entries;
}

void Navigator::close() {
    if (heldBack([this] { close(); }))
        return;
    emit closeRequested();
}

void Navigator::closeToBottom() {
    if (heldBack([this] { closeToBottom(); }))
        return;
    emit closeToBottomRequested();
}
