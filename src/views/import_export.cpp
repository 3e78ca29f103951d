#include "views/import_export.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/song_csv_transfer.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

ImportExport::ImportExport(QObject* parent)
    : ScreenModel(LoadPolicy::once(ScreenPause::list), parent) {}

QCoro::Task<> ImportExport::_loadData() {
    SongCsvTransfer transfer(services().songService());
    auto pending = whileAlive(transfer.exportFile());
    std::optional<QByteArray> rows = co_await pending;
    if (!rows)
        co_return;
    m_csvRows = std::move(*rows);
}

QString ImportExport::exportFileName() {
    return QStringLiteral("verlume_songs_") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
           QStringLiteral(".csv");
}

QUrl ImportExport::exportFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

QString ImportExport::pathFromDialog(const QUrl& file) {
    QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    const qsizetype typed = path.lastIndexOf(QStringLiteral("//"));
    if (typed > 0) {
        path = path.sliced(typed + 1);
        // A typed Windows path keeps its drive letter: "/D:/songs.csv" is "D:/songs.csv".
        if (path.size() >= 3 && path.at(1).isLetter() && path.at(2) == u':')
            path = path.sliced(1);
    }
    return QDir::cleanPath(path);
}

void ImportExport::requestExport(const QUrl& file) {
    const QString path = pathFromDialog(file);
    const QFileInfo target(path);
    if (!target.exists() || !target.isFile()) {
        // Nothing to replace; anything there that is not a regular file the writer refuses.
        exportToPath(path);
        return;
    }
    m_pendingExport = path;
    m_replaceQuestion =
        QStringLiteral("「%1」はすでにあります。\n置き換えますか？").arg(target.fileName());
    emit replaceQuestionChanged();
}

void ImportExport::confirmReplace() {
    const QString path = m_pendingExport;
    cancelReplace();
    if (!path.isEmpty())
        exportToPath(path);
}

void ImportExport::cancelReplace() {
    m_pendingExport.clear();
    if (m_replaceQuestion.isEmpty())
        return;
    m_replaceQuestion.clear();
    emit replaceQuestionChanged();
}

void ImportExport::exportTo(const QUrl& file) {
    exportToPath(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

void ImportExport::exportToPath(const QString& path) {
    const QString error = SongCsvTransfer::writeFile(path, m_csvRows);
    if (!error.isEmpty())
        snackBar().showError(error);
}

void ImportExport::importFrom(const QUrl& file) {
    if (m_importing)
        return;
    runImport(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

void ImportExport::cancelImport() {
    if (m_importing)
        m_cancelRequested = true;
}

QCoro::Task<> ImportExport::runImport(QString path) {
    m_cancelRequested = false;
    setImportProgress(-1);
    setImporting(true);
    QPointer<ImportExport> self(this);
    SongService& service = services().songService();
    // Read and parsed on a worker thread: a large file leaves the window responsive.
    auto pendingRead = QtConcurrent::run([path] { return SongCsvTransfer::readFile(path); });
    SongCsvTransfer::ReadResult read = co_await pendingRead;
    if (!self) {
        // The import goes on when the screen has closed meanwhile, as it does once started.
        if (read.error.isEmpty()) {
            SongCsvTransfer transfer(service);
            auto pending = transfer.importRows(std::move(read.table));
            co_await pending;
        }
        co_return;
    }
    if (!read.error.isEmpty()) {
        setImportMessage(read.error);
    } else {
        auto pending = importData(std::move(read.table));
        const QString message = co_await pending;
        if (!self)
            co_return;
        setImportMessage(message);
    }
    setImporting(false);
    emit importFinished();
}

QCoro::Task<QString> ImportExport::importData(Csv::Table rows) {
    // The transfer lives in this frame: the import goes on if the screen closes meanwhile.
    SongCsvTransfer transfer(services().songService());
    QPointer<ImportExport> self(this);
    auto pending = transfer.importRows(std::move(rows), [self](qsizetype done, qsizetype total) {
        if (!self)
            return true;
        self->setImportProgress(total > 0 ? double(done) / double(total) : 1.0);
        return !self->m_cancelRequested;
    });
    const SongCsvTransfer::ImportResult result = co_await pending;
    co_return result.text();
}

void ImportExport::setImportMessage(const QString& message) {
    // Assigned even when equal, so that the view shows the outcome of this import.
    m_importMessage = message;
    emit importMessageChanged();
}

void ImportExport::setImporting(bool importing) {
    if (m_importing == importing)
        return;
    m_importing = importing;
    emit importingChanged();
}

void ImportExport::setImportProgress(double progress) {
    if (m_importProgress == progress)
        return;
    m_importProgress = progress;
    emit importProgressChanged();
}

void ImportExport::goHome() {
    navigator().resetToHome();
}
