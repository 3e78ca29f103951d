#include "db/localstrage_provider.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcLocalStore, "verlume.localstore")

namespace {

void openStore(const QString& path) {
    // A store that holds something is only read: nothing in it is ever written back, so it is
    // not opened for writing either (every start would otherwise count as a change to a backup
    // or a syncing folder).
    const QFileInfo info(path);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (!file.exists())
                qCWarning(lcLocalStore).noquote() << "cannot create" << path << file.errorString();
            return; // another program created it meanwhile: leave it to that one
        }
        if (file.write("{}") != 2)
            qCWarning(lcLocalStore).noquote() << "cannot write" << path << file.errorString();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLocalStore).noquote() << "cannot open" << path << file.errorString();
        return;
    }
    const QByteArray content = file.readAll();
    file.close();
    if (content.isEmpty()) {
        // Only an empty regular file is filled; a folder or a device of that name is left alone.
        if (!info.isFile())
            return;
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Append) ||
            (empty.size() == 0 && empty.write("{}") != 2))
            qCWarning(lcLocalStore).noquote() << "cannot write" << path << empty.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qCWarning(lcLocalStore).noquote() << path << "is not a JSON object:" << error.errorString();
}

} // namespace

LocalStrageProvider::LocalStrageProvider(QString directory) {
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    m_filePath = QDir(directory).filePath(QStringLiteral("VRLM"));
    // Nobody waits for the store while the program runs.
    m_opening = QtConcurrent::run(openStore, m_filePath);
}

LocalStrageProvider::~LocalStrageProvider() {
    m_opening.waitForFinished();
}
