/*
 * Ties an AppContext to a QML engine: install() makes it a direct child, and of() and create()
 * find it again through that parentage.
 */
#include "app/app_context.h"

#include "util/error_reporter.h"

AppContext::AppContext(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services) {}

AppContext& AppContext::install(QQmlEngine& engine, AppServices& services) {
    auto* context = new AppContext(services, &engine);
    // The snack bar is the receiver, so the connection ends when the engine deletes the context.
    QObject::connect(&errorReporter(), &ErrorReporter::messageRaised, &context->m_snackBar,
                     &SnackBarHost::showError);
    return *context;
}

AppContext* AppContext::of(const QQmlEngine* engine) {
    return engine ? engine->findChild<AppContext*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

AppContext* AppContext::create(QQmlEngine* engine, QJSEngine*) {
    AppContext* context = of(engine);
    // The engine holds it as a child; QML must not collect it.
    if (context)
        QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}
