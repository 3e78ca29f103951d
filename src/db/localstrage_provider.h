#pragma once

#include <QFuture>
#include <QString>

// Opens the local key-value store "VRLM", a JSON file in the user's documents directory. The
// program keeps no values there yet; the file is created (holding "{}") so that later versions
// find it; a store that holds something is only read. Opening runs in the background and
// failures are only logged.
class LocalStrageProvider {
public:
    explicit LocalStrageProvider(QString directory = {});
    // Waits for the opening, so that nothing writes into the folder once its owner removed it.
    ~LocalStrageProvider();
    LocalStrageProvider(const LocalStrageProvider&) = delete;
    LocalStrageProvider& operator=(const LocalStrageProvider&) = delete;

    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
    QFuture<void> m_opening;
};
