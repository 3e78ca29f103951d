#include "services/app_services.h"

#include "util/error_reporter.h"

#include <QCoreApplication>

AppServices::AppServices(const Options& options, QObject* parent)
    : QObject(parent)
    , m_reporter(options.reporter)
    , m_db(options.databaseDirectory)
    , m_localStore(options.localStoreDirectory)
    , m_songDao(m_db)
    , m_playlistDao(m_db)
    , m_relationDao(m_db)
    , m_setDao(m_db)
    , m_songService(m_db, m_songDao, m_relationDao)
    , m_playlistService(m_db, m_playlistDao, m_relationDao)
    , m_relationService(m_relationDao) {
    if (m_reporter)
        connect(&m_db, &DatabaseProvider::failureReported, m_reporter, &ErrorReporter::report);
}

// What is still queued runs while the objects its jobs may reach are all there.
AppServices::~AppServices() {
    m_db.drain();
}

void AppServices::drain() {
    m_db.drain();
}

void AppServices::shutDown() {
    m_db.close();
    if (!m_reporter)
        return;
    // Failures reported from the storage thread on the way out reach the log too.
    QCoreApplication::sendPostedEvents(m_reporter, QEvent::MetaCall);
    m_reporter->writePendingBeforeExit();
}
