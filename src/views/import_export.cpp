#include "views/import_export.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "services/singletons.h"
#include "services/song_csv_transfer.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPointer>

namespace {
QString localPath(const QUrl& file) {
    return file.isLocalFile() ? file.toLocalFile() : file.toString();
}
} // namespace

ImportExport::ImportExport(QObject* parent)
    : ImportExport(songService(), navigator(), snackBarHost(), parent) {}

ImportExport::ImportExport(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
                           QObject* parent)
    : ScreenModel(navigator, snackBar, LoadPolicy::once(ScreenPause::list), parent)
    , m_songService(songService) {}

QCoro::Task<> ImportExport::_loadData() {
    QPointer<ImportExport> self(this);
    SongCsvTransfer transfer(m_songService);
    auto pending = transfer.exportFile();
    QByteArray rows = co_await pending;
    if (!self)
        co_return;
    m_csvRows = std::move(rows);
}

QString ImportExport::exportFileName() {
    return QStringLiteral("verlume_songs_") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
           QStringLiteral(".csv");
}

void ImportExport::exportTo(const QUrl& file) {
    const QString error = SongCsvTransfer::writeFile(localPath(file), m_csvRows);
    if (!error.isEmpty())
        m_snackBar.showError(error);
}

void ImportExport::importFrom(const QUrl& file) {
    if (m_importing)
        return;
    runImport(localPath(file));
}

QCoro::Task<> ImportExport::runImport(QString path) {
    m_importing = true;
    QPointer<ImportExport> self(this);
    SongCsvTransfer::ReadResult read = SongCsvTransfer::readFile(path);
    if (!read.error.isEmpty()) {
        setImportMessage(read.error);
    } else {
        auto pending = importData(std::move(read.table));
        const QString message = co_await pending;
        if (!self)
            co_return;
        setImportMessage(message);
    }
    m_importing = false;
    emit importFinished();
}

QCoro::Task<QString> ImportExport::importData(Csv::Table rows) {
    // The transfer lives in this frame: the import goes on if the screen closes meanwhile.
    SongCsvTransfer transfer(m_songService);
    auto pending = transfer.importRows(std::move(rows));
    const SongCsvTransfer::ImportResult result = co_await pending;
    co_return result.text();
}

void ImportExport::setImportMessage(const QString& message) {
    // Assigned even when equal, so that the view shows the outcome of this import.
    m_importMessage = message;
    emit importMessageChanged();
}

void ImportExport::goHome() {
    m_navigator.resetToHome();
}
