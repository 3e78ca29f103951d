/*
 * Makes sure a JSON file exists and logs one it cannot use: the constructor settles the path and
 * hands the file work to a pool thread, and the destructor joins it.
 */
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
    // QFile creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        qCWarning(lcLocalStore).noquote() << "cannot open" << path << file.errorString();
        return;
    }
    const QByteArray content = file.readAll();
    // Only an empty file is written to; one with content is just parsed, so a damaged store keeps
    // its bytes.
    if (content.isEmpty()) {
        if (file.write("{}") != 2)
            qCWarning(lcLocalStore).noquote() << "cannot write" << path << file.errorString();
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
