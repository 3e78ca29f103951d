#pragma once

#include "util/csv.h"
#include "views/screen_model.h"

#include <QUrl>

class SongService;

// The import/export screen: every song out to a CSV file, and songs back in from one.
//
// The dialogs live in QML; they hand the chosen file to exportTo and importFrom. The export
// writes the rows loaded when the screen opened (`csvRows`, held as the file's bytes), the
// import shows its report in `importMessage`.
class ImportExport : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ImportExportModel)
    Q_PROPERTY(QString importMessage READ importMessage NOTIFY importMessageChanged)

public:
    explicit ImportExport(QObject* parent = nullptr);
    ImportExport(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
                 QObject* parent = nullptr);

    const QByteArray& csvRows() const { return m_csvRows; }
    QString importMessage() const { return m_importMessage; }

    // "verlume_songs_", the milliseconds since the epoch now, ".csv".
    Q_INVOKABLE static QString exportFileName();

    // Writes `csvRows` to the chosen file; a failure is shown as a snack bar.
    Q_INVOKABLE void exportTo(const QUrl& file);
    // Reads the chosen file and applies it; the report, or why nothing was applied, becomes
    // `importMessage`. A press while an import runs is ignored.
    Q_INVOKABLE void importFrom(const QUrl& file);

    // Applies rows read from a file; yields the import message.
    QCoro::Task<QString> importData(Csv::Table rows);

    Q_INVOKABLE void goHome();

    bool isImporting() const { return m_importing; }

signals:
    void importMessageChanged();
    // An import started by importFrom has ended, whatever its outcome.
    void importFinished();

protected:
    QCoro::Task<> _loadData() override;

private:
    QCoro::Task<> runImport(QString path);
    void setImportMessage(const QString& message);

    SongService& m_songService;
    QByteArray m_csvRows;
    QString m_importMessage;
    bool m_importing = false;
};
