/*
 * Carries songs between the store and files: a CSV export prepared in memory by the load, a CSV
 * import, and the import and export of song files. The coroutines can outlive the screen, so each
 * takes a QPointer to it before the first co_await and touches members afterwards only while that
 * is set. m_importing guards the CSV import and m_songFilesBusy the song file jobs, so one of each
 * kind may run at a time. A pending question is kept as its text beside the songs or folder it is
 * about; an empty text means none is open.
 */
#include "views/import_export.h"

#include "util/song_format.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/song_csv_transfer.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

ImportExport::ImportExport(QObject* parent)
    : ScreenModel(LoadPolicy::once(ScreenPause::list), parent) {
    connect(&m_csvTarget, &SaveTarget::replaceQuestionChanged, this,
            &ImportExport::replaceQuestionChanged);
    // Nothing to replace, or the replace confirmed; anything there that is not a regular file
    // the writer refuses.
    connect(&m_csvTarget, &SaveTarget::accepted, this, &ImportExport::exportToPath);
    // Open questions are asked again in the new language; reports stay as they were written.
    connect(&appSettings(), &AppSettings::languageChanged, this, [this] {
        if (!m_sameNameQuestion.isEmpty()) {
            m_sameNameQuestion = sameNameText(m_heldBack.size());
            emit sameNameQuestionChanged();
        }
        if (!m_folderQuestion.isEmpty()) {
            m_folderQuestion = folderText(m_pendingFolder);
            emit folderQuestionChanged();
        }
    });
}

ImportExport::~ImportExport() = default;

namespace {

// Reads held pieces one after another as one file's bytes, so that an export writes them without
// joining them first. Reading starts over at seek(0).
class PiecesReader : public QIODevice {
public:
    // Keeps a reference, so the list must outlive the reader and stay unchanged while it is read.
    // Unbuffered matters for seek(): it moves only this class's own position, and bytes held in a
    // QIODevice buffer would survive it.
    explicit PiecesReader(const QList<QByteArray>& pieces)
        : m_pieces(pieces) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool seek(qint64 position) override {
        if (position != 0)
            return false;
        m_piece = 0;
        m_offset = 0;
        return true;
    }

protected:
    // Copies across piece borders until the request is filled or the pieces run out. With pieces
    // of 5 and 3 bytes and requests of 6, the first call takes 5 and 1, the second returns the
    // remaining 2, and a third returns 0. An empty piece gives 0 bytes and is stepped over.
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 done = 0;
        while (done < maxSize && m_piece < m_pieces.size()) {
            const QByteArray& piece = m_pieces.at(m_piece);
            const qint64 take = qMin(maxSize - done, qint64(piece.size() - m_offset));
            memcpy(data + done, piece.constData() + m_offset, size_t(take));
            done += take;
            m_offset += take;
            if (m_offset == piece.size()) {
                ++m_piece;
                m_offset = 0;
            }
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QList<QByteArray>& m_pieces;
    qsizetype m_piece = 0;
    qint64 m_offset = 0;
};

} // namespace

QCoro::Task<> ImportExport::_loadData() {
    // Encoded on the storage thread as the rows are read, by the same encoder as the command
    // line's export, and kept here: nothing is written anywhere until the user asks to export.
    auto pieces = std::make_shared<QList<QByteArray>>();
    QPointer<ImportExport> self(this);
    auto pending = services().songService().writeSongsAsCsv(
        [pieces](QByteArrayView piece) { pieces->append(piece.toByteArray()); },
        SongCsvTransfer::exportPieceSize);
    co_await pending;
    if (!self)
        co_return;
    // Set in one move after the whole read, so that an export started meanwhile never finds half
    // of the rows. The shared list belongs to the callback too, which can therefore go on
    // appending after the screen has closed.
    m_csvRows = std::move(*pieces);
}

// Joins the pieces into a new array at each call, a second copy of all the rows; exportToPath()
// avoids that by reading them through PiecesReader.
QByteArray ImportExport::csvRows() const {
    return m_csvRows ? m_csvRows->join() : QByteArray();
}

QString ImportExport::exportFileName() {
    // The time in milliseconds gives exports made at different moments different names.
    return QStringLiteral("verlume_songs_") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
           QStringLiteral(".csv");
}

QUrl ImportExport::exportFolder() {
    return SaveTarget::startFolder();
}

void ImportExport::requestExport(const QUrl& file) {
    m_csvTarget.choose(file);
}

void ImportExport::confirmReplace() {
    m_csvTarget.confirm();
}

void ImportExport::cancelReplace() {
    m_csvTarget.cancel();
}

void ImportExport::exportTo(const QUrl& file) {
    exportToPath(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

void ImportExport::exportToPath(const QString& path) {
    QString error;
    if (m_csvRows) {
        PiecesReader rows(*m_csvRows);
        error = SongCsvTransfer::writeFile(path, rows);
    } else {
        error = SongCsvTransfer::writeFile(path, QByteArray());
    }
    if (!error.isEmpty())
        snackBar().showError(error);
}

void ImportExport::importFrom(const QUrl& file) {
    if (m_importing)
        return;
    runImport(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

// Only leaves a request: the progress callback in importData() picks it up at its next call. A
// request made while the file is still being read waits for the first one.
void ImportExport::cancelImport() {
    if (m_importing)
        m_cancelRequested = true;
}

QCoro::Task<> ImportExport::runImport(QString path) {
    m_cancelRequested = false;
    // Lies outside the 0 to 1 that importData() reports, and replaces the last import's value
    // until the first report arrives.
    setImportProgress(-1);
    setImporting(true);
    QPointer<ImportExport> self(this);
    // Taken before the first co_await, because the branch for a closed screen still needs the
    // service when this object is gone.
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
    // The message is already set here, so a view that reacts to the end of the import reads this
    // import's outcome.
    setImporting(false);
    emit importFinished();
}

QCoro::Task<QString> ImportExport::importData(Csv::Table rows) {
    // The transfer lives in this frame: the import goes on if the screen closes meanwhile.
    SongCsvTransfer transfer(services().songService());
    QPointer<ImportExport> self(this);
    // The callback returns false to ask for a stop. A closed screen returns true, so that closing
    // does not count as cancelling. 50 of 200 rows give 0.25; a total of 0 gives 1.0 instead of a
    // division by zero.
    auto pending = transfer.importRows(std::move(rows), [self](qsizetype done, qsizetype total) {
        if (!self)
            return true;
        self->setImportProgress(total > 0 ? double(done) / double(total) : 1.0);
        return !self->m_cancelRequested;
    });
    const SongCsvTransfer::ImportResult result = co_await pending;
    co_return result.text();
}

void ImportExport::importSongFiles(const QList<QUrl>& files) {
    if (m_songFilesBusy || files.isEmpty())
        return;
    QStringList paths;
    for (const QUrl& file : files)
        paths.append(file.isLocalFile() ? file.toLocalFile() : file.toString());
    runSongFileImport(paths);
}

QCoro::Task<> ImportExport::runSongFileImport(QStringList paths) {
    setSongFilesBusy(true);
    // Drops a question left open by an earlier import together with its songs, so that a late
    // answer cannot add them.
    skipHeldBackSongs();
    setSongFileMessage(QString());
    QPointer<ImportExport> self(this);
    // The transfer lives in this frame: the import goes on if the screen closes meanwhile.
    SongFileTransfer transfer(services().songService());
    SongFileTransfer::Options options;
    options.holdSameName = true;
    // Each file shown once its songs are stored.
    options.onReport = [self](const QString& lines) {
        if (self)
            self->setSongFileMessage(self->m_songFileMessage + lines);
    };
    auto pending = transfer.importFiles(paths, options);
    const SongFileTransfer::ImportResult result = co_await pending;
    if (!self)
        co_return;
    // The complete result replaces the lines gathered through onReport, and is not appended to
    // them.
    setSongFileMessage(result.text());
    if (!result.heldBack.isEmpty()) {
        m_heldBack = result.heldBack;
        m_sameNameQuestion = sameNameText(m_heldBack.size());
        emit sameNameQuestionChanged();
    }
    setSongFilesBusy(false);
    emit songFilesFinished();
}

QString ImportExport::sameNameText(qsizetype count) {
    return tr("同じ曲名とアーティスト名で楽譜の違う曲が %n 曲あります。"
              "新しい曲として追加しますか？",
              nullptr, int(count));
}

QString ImportExport::folderText(const QString& folder) {
    return tr("「%1」にはすでに .cho ファイルがあります。\n"
              "同じ名前のファイルは置き換えます。よろしいですか？")
        .arg(QFileInfo(folder).fileName());
}

QStringList ImportExport::songFileNameFilters() {
    return SongFormats::nameFilters();
}

void ImportExport::addHeldBackSongs() {
    if (m_heldBack.isEmpty() || m_songFilesBusy)
        return;
    // Copied first, because skipHeldBackSongs() empties m_heldBack. With the list emptied and the
    // question closed, a second confirmation finds nothing to add.
    const SongList songs = m_heldBack;
    skipHeldBackSongs();
    runAddHeldBack(songs);
}

QCoro::Task<> ImportExport::runAddHeldBack(SongList songs) {
    QPointer<ImportExport> self(this);
    setSongFilesBusy(true);
    SongFileTransfer transfer(services().songService());
    QString message;
    // An exception from storing the songs becomes a message here, so that control still reaches
    // the lines that clear the busy flag. The message can be built before the check of `self`
    // because tr() is static.
    try {
        auto pending = transfer.addSongs(songs);
        const int added = co_await pending;
        message = tr("%n 曲を新しい曲として追加しました。", nullptr, added);
    } catch (...) {
        message = tr("データベースに保存できませんでした。追加していません。");
    }
    if (!self)
        co_return;
    setSongFileMessage(m_songFileMessage + message + u'\n');
    setSongFilesBusy(false);
    emit songFilesFinished();
}

void ImportExport::skipHeldBackSongs() {
    m_heldBack.clear();
    if (m_sameNameQuestion.isEmpty())
        return;
    m_sameNameQuestion.clear();
    emit sameNameQuestionChanged();
}

void ImportExport::requestChordProExport(const QUrl& folder) {
    if (m_songFilesBusy)
        return;
    const QString path = SaveTarget::pathFromDialog(folder);
    // Looks at the files directly in the folder, not in its subfolders, and one match is enough to
    // ask. The name filter ignores case, so SONG.CHO counts too.
    QDirIterator existing(path, {QStringLiteral("*.cho")}, QDir::Files);
    if (!existing.hasNext()) {
        runChordProExport(path);
        return;
    }
    m_pendingFolder = path;
    m_folderQuestion = folderText(path);
    emit folderQuestionChanged();
}

void ImportExport::confirmFolderExport() {
    // Copied before cancelFolderExport() clears it. An empty path means that no question was
    // pending, so a repeated confirmation starts nothing.
    const QString path = m_pendingFolder;
    cancelFolderExport();
    if (!path.isEmpty() && !m_songFilesBusy)
        runChordProExport(path);
}

void ImportExport::cancelFolderExport() {
    m_pendingFolder.clear();
    if (m_folderQuestion.isEmpty())
        return;
    m_folderQuestion.clear();
    emit folderQuestionChanged();
}

QCoro::Task<> ImportExport::runChordProExport(QString folder) {
    setSongFilesBusy(true);
    QPointer<ImportExport> self(this);
    SongFileTransfer transfer(services().songService());
    auto pending = transfer.exportChordPro(folder);
    const SongFileTransfer::ExportResult result = co_await pending;
    if (!self)
        co_return;
    // Only what was written is reported as written; the first failure says what was not.
    QString message;
    // With 3 written and a failure both lines appear; with 0 written and a failure, the failure
    // alone; with 0 written and no failure, the count of 0 is reported, so the message is never
    // empty.
    if (result.written > 0 || result.failure.isEmpty())
        message = tr("%n曲を「%1」に書き出しました。\n", nullptr, result.written)
                      .arg(QDir::toNativeSeparators(folder));
    message += result.failure;
    setSongFileMessage(message);
    setSongFilesBusy(false);
    emit songFilesFinished();
}

void ImportExport::setSongFileMessage(const QString& message) {
    m_songFileMessage = message;
    emit songFileMessageChanged();
}

void ImportExport::setSongFilesBusy(bool busy) {
    if (m_songFilesBusy == busy)
        return;
    m_songFilesBusy = busy;
    emit songFilesBusyChanged();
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
    // An exact comparison is enough, as it only keeps a repeated value from being signalled again.
    if (m_importProgress == progress)
        return;
    m_importProgress = progress;
    emit importProgressChanged();
}

void ImportExport::goHome() {
    navigator().resetToHome();
}
