#pragma once

#include "models/song.h"
#include "util/csv.h"
#include "views/save_target.h"
#include "views/screen_model.h"

#include <QUrl>

#include <memory>
#include <optional>

// The import/export screen: every song out to a CSV file, and songs back in from one; songs in
// from ChordPro and chords-over-words files (several files, or a folder), and every song out as
// one ChordPro file each into a folder.
//
// The dialogs live in QML; they hand the chosen file to requestExport and importFrom. The export
// writes the rows loaded when the screen opened (held in memory as the encoder's pieces, and
// written nowhere until the user asks for the export), and asks
// before it replaces a file (`replaceQuestion`). The import reads and parses the file off the
// interface thread, applies it a run of rows at a time with its progress shown, and shows its
// report in `importMessage`.
class ImportExport : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ImportExportModel)
    Q_PROPERTY(QString importMessage READ importMessage NOTIFY importMessageChanged)
    Q_PROPERTY(bool importing READ isImporting NOTIFY importingChanged)
    // From 0 to 1 while rows are applied; -1 while the file is read.
    Q_PROPERTY(double importProgress READ importProgress NOTIFY importProgressChanged)
    // The question asked before an export replaces a file; empty when none is pending.
    Q_PROPERTY(QString replaceQuestion READ replaceQuestion NOTIFY replaceQuestionChanged)
    // The song files' section: the last import's report per file, or the last export's outcome.
    Q_PROPERTY(QString songFileMessage READ songFileMessage NOTIFY songFileMessageChanged)
    Q_PROPERTY(bool songFilesBusy READ songFilesBusy NOTIFY songFilesBusyChanged)
    // The question asked before an export into a folder that already holds ChordPro files.
    Q_PROPERTY(QString folderQuestion READ folderQuestion NOTIFY folderQuestionChanged)
    // The question asked after an import held back songs whose name and artist are stored with
    // other markup; empty when none is pending.
    Q_PROPERTY(QString sameNameQuestion READ sameNameQuestion NOTIFY sameNameQuestionChanged)
    // The open dialog's filters, one a format we read.
    Q_PROPERTY(QStringList songFileNameFilters READ songFileNameFilters CONSTANT)

public:
    explicit ImportExport(QObject* parent = nullptr);

    ~ImportExport() override;

    // The bytes an export writes: the rows loaded when the screen opened, empty before that.
    // Read whole from the temporary file; for checks.
    QByteArray csvRows() const;
    QString importMessage() const { return m_importMessage; }
    double importProgress() const { return m_importProgress; }
    QString replaceQuestion() const { return m_csvTarget.replaceQuestion(); }
    QString songFileMessage() const { return m_songFileMessage; }
    bool songFilesBusy() const { return m_songFilesBusy; }
    QString folderQuestion() const { return m_folderQuestion; }
    QString sameNameQuestion() const { return m_sameNameQuestion; }
    static QStringList songFileNameFilters();

    // "verlume_songs_", the milliseconds since the epoch now, ".csv".
    Q_INVOKABLE static QString exportFileName();
    // Where the save dialog starts: the user's documents folder.
    Q_INVOKABLE static QUrl exportFolder();

    // The export the save dialog asked for. A file already there is replaced only after
    // confirmReplace(); anything there that is not a regular file is refused with a message.
    Q_INVOKABLE void requestExport(const QUrl& file);
    Q_INVOKABLE void confirmReplace();
    Q_INVOKABLE void cancelReplace();

    // Writes the loaded rows to the chosen file; a failure is shown as a snack bar.
    Q_INVOKABLE void exportTo(const QUrl& file);
    // Reads the chosen file and applies it; the report, or why nothing was applied, becomes
    // `importMessage`. A press while an import runs is ignored.
    Q_INVOKABLE void importFrom(const QUrl& file);
    // Stops the running import before its next run of rows; the rows applied stay.
    Q_INVOKABLE void cancelImport();

    // Applies rows read from a file; yields the import message.
    QCoro::Task<QString> importData(Csv::Table rows);

    // Adds the songs of the chosen files or folders (our CSV, ChordPro, chords over words); the
    // per-file report becomes `songFileMessage`. A press while one runs is ignored.
    Q_INVOKABLE void importSongFiles(const QList<QUrl>& files);
    // Every song as a ChordPro file into the chosen folder. A folder already holding ChordPro
    // files is written only after confirmFolderExport(), since same-named files are replaced.
    Q_INVOKABLE void requestChordProExport(const QUrl& folder);
    Q_INVOKABLE void confirmFolderExport();
    Q_INVOKABLE void cancelFolderExport();

    // The answer to `sameNameQuestion`: the held-back songs added as new songs, or left out.
    Q_INVOKABLE void addHeldBackSongs();
    Q_INVOKABLE void skipHeldBackSongs();

    Q_INVOKABLE void goHome();

    bool isImporting() const { return m_importing; }

signals:
    void importMessageChanged();
    void importingChanged();
    void importProgressChanged();
    void replaceQuestionChanged();
    // An import started by importFrom has ended, whatever its outcome.
    void importFinished();
    void songFileMessageChanged();
    void songFilesBusyChanged();
    void folderQuestionChanged();
    void sameNameQuestionChanged();
    // An import or export of the song files' section has ended, whatever its outcome.
    void songFilesFinished();

protected:
    QCoro::Task<> _loadData() override;

private:
    static QString sameNameText(qsizetype count);
    static QString folderText(const QString& folder);
    QCoro::Task<> runImport(QString path);
    void setImportMessage(const QString& message);
    void setImporting(bool importing);
    void setImportProgress(double progress);
    void exportToPath(const QString& path);
    QCoro::Task<> runSongFileImport(QStringList paths);
    QCoro::Task<> runChordProExport(QString folder);
    QCoro::Task<> runAddHeldBack(SongList songs);
    void setSongFileMessage(const QString& message);
    void setSongFilesBusy(bool busy);

    // The export file's bytes as loaded, in the encoder's pieces; none until the load has
    // finished.
    std::optional<QList<QByteArray>> m_csvRows;
    QString m_importMessage;
    bool m_importing = false;
    bool m_cancelRequested = false;
    double m_importProgress = 0;
    // The CSV export's file, asked about before it replaces one.
    SaveTarget m_csvTarget;
    QString m_songFileMessage;
    bool m_songFilesBusy = false;
    QString m_folderQuestion;
    QString m_pendingFolder;
    QString m_sameNameQuestion;
    SongList m_heldBack;
};
