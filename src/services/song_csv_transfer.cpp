#include "services/song_csv_transfer.h"

#include "util/chord_source_util.h"

#include "db/storage_error.h"
#include "db/storage_messages.h"
#include "services/song_service.h"
#include "util/chord_source_util.h"
#include "util/safe_file.h"
#include "util/uuid_util.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

#include <cerrno>
#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcCsv, "verlume.csv")

QString SongCsvTransfer::columnMessage() {
    return tr("ID,曲名,アーティスト名,楽譜の４列になってません。");
}

namespace {

// The import message's line for a row, looked up once for a run of rows: %1 the row, %2 the
// song's name, %3 its artist.
struct LineTemplates {
    QString updated = SongCsvTransfer::tr("%1行目　更新　%2 - %3");
    QString added = SongCsvTransfer::tr("%1行目　新規　%2 - %3");
};

// One line of the import message: the row, what happened to its song, name and artist.
void appendLine(QString& message, const LineTemplates& templates, qsizetype rowNumber, int outcome,
                const Song& song) {
    // One pass over the template, so that a "%1" in a song's name stays as it is.
    message += (outcome == 0 ? templates.updated : templates.added)
                   .arg(QString::number(rowNumber), song.songName, song.artistName);
    message += u'\n';
}

QString failureText(qsizetype rowNumber, const std::exception_ptr& error) {
    QString reason;
    try {
        std::rethrow_exception(error);
    } catch (const StorageError& storageError) {
        qCWarning(lcCsv).noquote()
            << "import stopped at row" << rowNumber << ":" << storageError.detail();
        reason = storageError.userMessage().isEmpty() ? StorageMessages::reasonOf(storageError)
                                                      : storageError.userMessage();
    } catch (const std::exception& other) {
        qCWarning(lcCsv).noquote() << "import stopped at row" << rowNumber << ":" << other.what();
        reason = QString::fromUtf8(other.what());
    } catch (...) {
        qCWarning(lcCsv).noquote() << "import stopped at row" << rowNumber;
        reason = SongCsvTransfer::tr("原因不明のエラー");
    }
    // The reason comes last: it is what a script's log shows as the run's last line.
    return SongCsvTransfer::tr("%1行目をデータベースに保存できなかったため、ここで中断しました。"
                               "%1行目から後は読み込んでいません。（%2）")
        .arg(rowNumber)
        .arg(reason);
}

} // namespace

QString SongCsvTransfer::ImportResult::text() const {
    if (stop.isEmpty() || stopShownInMessage)
        return message;
    return message + stop;
}

int SongCsvTransfer::ImportResult::exitStatus() const {
    switch (outcome) {
    case Outcome::Complete:
        return 0;
    case Outcome::Incomplete:
        return 2;
    case Outcome::Cancelled:
    case Outcome::Failed:
        break;
    }
    return 1;
}

QString SongCsvTransfer::temporaryPath(const QString& path, qint64 pid) {
    return SafeFile::temporaryPath(path, pid);
}

QCoro::Task<QString> SongCsvTransfer::exportToFile(QString path) {
    // Opened and committed here, written on the storage thread in between: one thread at a time.
    auto file = std::make_shared<SafeFile::Writer>(path);
    if (!file->open())
        co_return SafeFile::failureMessage(path, file->error());
    std::exception_ptr readError;
    try {
        auto pending = m_songService.writeSongsAsCsv(
            [file](QByteArrayView piece) { file->write(piece); }, exportPieceSize);
        co_await pending;
    } catch (...) {
        readError = std::current_exception();
    }
    if (readError) {
        file->cancel();
        std::rethrow_exception(readError);
    }
    if (!file->commit())
        co_return SafeFile::failureMessage(path, file->error());
    co_return QString();
}

QCoro::Task<QString> SongCsvTransfer::exportToDevice(QIODevice* device) {
    // Filled on the storage thread, read here once the writes are over.
    auto failure = std::make_shared<QString>();
    auto pending = m_songService.writeSongsAsCsv(
        [device, failure](QByteArrayView piece) {
            qsizetype done = 0;
            while (failure->isEmpty() && done < piece.size()) {
                errno = 0;
                const qint64 written = device->write(piece.data() + done, piece.size() - done);
                if (written <= 0)
                    *failure = SafeFile::reasonOf(errno, *device);
                else
                    done += written;
            }
        },
        exportPieceSize);
    co_await pending;
    if (!failure->isEmpty())
        co_return SafeFile::failureMessage(QStringLiteral("-"), *failure);
    co_return QString();
}

QString SongCsvTransfer::writeFile(const QString& path, const QByteArray& bytes) {
    return SafeFile::write(path, bytes);
}

QString SongCsvTransfer::writeFile(const QString& path, QIODevice& source) {
    SafeFile::Writer file(path);
    if (!file.open())
        return SafeFile::failureMessage(path, file.error());
    if (!source.seek(0))
        return SafeFile::failureMessage(path, SafeFile::deviceReason(source));
    QByteArray piece(exportPieceSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(piece.data(), piece.size());
        if (read < 0)
            return SafeFile::failureMessage(path, SafeFile::deviceReason(source));
        if (read == 0)
            break;
        if (!file.write(QByteArrayView(piece.constData(), read)))
            return SafeFile::failureMessage(path, file.error());
    }
    if (!file.commit())
        return SafeFile::failureMessage(path, file.error());
    return {};
}

QString SongCsvTransfer::readBytes(const QString& path, QByteArray& bytes) {
    SafeFile::ReadResult read = SafeFile::read(path, maxImportBytes);
    if (read.reason.isEmpty()) {
        bytes = std::move(read.bytes);
        return {};
    }
    const QString reason =
        read.tooLarge ? tr("%1 バイトを超えています。読み込めるのは 1 GB（%1 バイト）までです")
                            .arg(QLocale().toString(maxImportBytes))
                      : read.reason;
    qCWarning(lcCsv).noquote() << "cannot read" << path << ":" << reason;
    return tr("ファイルを読み込めませんでした: %1（%2）。何も読み込んでいません。")
        .arg(path, reason);
}

SongCsvTransfer::ReadResult SongCsvTransfer::readFile(const QString& path) {
    ReadResult result;
    QByteArray bytes;
    result.error = readBytes(path, bytes);
    if (!result.error.isEmpty())
        return result;
    if (const auto fault = Csv::findUtf8Fault(bytes)) {
        qCWarning(lcCsv).noquote()
            << path << "is not UTF-8: byte" << fault->byteOffset + 1 << "line" << fault->line;
        result.error = tr("ファイルが UTF-8 ではありません（%1行目、先頭から %2 バイト目）。"
                          "表計算ソフトが Shift_JIS で保存した CSV かもしれません。"
                          "UTF-8 の CSV として保存し直してから読み込んでください。"
                          "何も読み込んでいません。")
                           .arg(fault->line)
                           .arg(QLocale().toString(fault->byteOffset + 1));
        return result;
    }
    result.table = Csv::Table(std::move(bytes));
    return result;
}

QCoro::Task<SongCsvTransfer::ImportResult> SongCsvTransfer::importRows(Csv::Table table,
                                                                       Progress progress) {
    using Outcome = ImportResult::Outcome;
    ImportResult result;
    if (table.rowCount() == 0) {
        result.outcome = Outcome::Incomplete;
        result.stop = tr("ファイルが空です。何も読み込んでいません。");
        co_return result;
    }
    // The songs are the rows after the header up to the first without four fields, or up to the
    // one whose unclosed quote swallowed the rest of the file.
    const qsizetype unclosed = table.unclosedQuoteRow();
    const qsizetype last = unclosed >= 0 ? unclosed : table.rowCount();
    qsizetype end = 1;
    while (end < last && table.fieldCount(end) == 4)
        ++end;

    const qsizetype total = end - 1;
    qsizetype tooLong = -1;
    qsizetype tooLongSize = 0;
    // The first run is small, so that progress and a cancel come early; later runs grow, since
    // every commit writes the id index's pages it touched again, which at 100,000 random ids
    // is most of the index each time.
    constexpr qsizetype maxRunSize = 16 * batchSize;
    qsizetype runSize = batchSize;
    for (qsizetype first = 1; first < end;
         first += runSize, runSize = std::min(runSize * 2, maxRunSize)) {
        if (progress && !progress(first - 1, total)) {
            result.outcome = Outcome::Cancelled;
            result.stop = first == 1 ? tr("中止しました。何も読み込んでいません。")
                                     : tr("中止しました。%1行目までの曲は保存されています。"
                                          "%2行目から後は読み込んでいません。")
                                           .arg(first)
                                           .arg(first + 1);
            co_return result;
        }
        // Row i of the table is row i + 1 of the file.
        SongList run;
        for (qsizetype i = first; i < std::min(first + runSize, end); ++i) {
            const QStringList row = table.row(i);
            // A score no viewer could lay out at once stops the import at its row, as a row of
            // the wrong shape does.
            if (row.at(3).size() > ChordSourceUtil::maxSourceLength) {
                tooLong = i;
                tooLongSize = row.at(3).size();
                end = i;
                break;
            }
            // An empty id means a new song, under an id made here.
            const QString id = row.at(0).isEmpty() ? UuidUtil::createUuid() : row.at(0);
            run.append(Song{id, row.at(1), row.at(2), row.at(3), 0});
        }
        auto pending = applyRun(run, first + 1, result);
        if (!co_await pending) {
            result.outcome = Outcome::Failed;
            co_return result;
        }
    }
    if (progress)
        progress(total, total);

    const qsizetype stopRow = end + 1; // in the file's numbering
    if (tooLong >= 0) {
        result.outcome = Outcome::Incomplete;
        result.stop = tr("%1行目の楽譜が長すぎます（%2 文字、上限 %3 文字）。"
                         "ここで中断しました。%1行目から後は読み込んでいません。")
                          .arg(tooLong + 1)
                          .arg(QLocale().toString(tooLongSize),
                               QLocale().toString(ChordSourceUtil::maxSourceLength));
    } else if (end < last) {
        result.outcome = Outcome::Incomplete;
        result.message += columnMessage();
        result.stopShownInMessage = true;
        result.stop = tr("%1行目は%Ln列です。ID,曲名,アーティスト名,楽譜の４列では"
                         "ないため、ここで中断しました。%1行目から後は読み込んで"
                         "いません。",
                         nullptr, int(table.fieldCount(end)))
                          .arg(stopRow);
    } else if (unclosed >= 0) {
        result.outcome = Outcome::Incomplete;
        result.stop = tr("%1行目の二重引用符（\"）が閉じていないため、ファイルの"
                         "終わりまでが一つの欄になっています。%1行目から後は読み"
                         "込んでいません。")
                          .arg(unclosed + 1);
    } else if (total == 0) {
        result.outcome = Outcome::Incomplete;
        result.stop = tr("見出しの行のほかに曲の行がありません。何も読み込んでいません。");
    }
    co_return result;
}

QCoro::Task<bool> SongCsvTransfer::applyRun(SongList run, qsizetype firstRowNumber,
                                            ImportResult& result) {
    std::exception_ptr error;
    QList<int> outcomes;
    try {
        auto pending = m_songService.updateSongsFromCsv(run);
        outcomes = co_await pending;
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        const LineTemplates templates;
        for (qsizetype k = 0; k < run.size(); ++k) {
            appendLine(result.message, templates, firstRowNumber + k, outcomes.at(k), run.at(k));
            ++(outcomes.at(k) == 0 ? result.updated : result.added);
        }
        co_return true;
    }
    if (run.size() == 1) {
        result.stop = failureText(firstRowNumber, error);
        co_return false;
    }
    // The whole run was rolled back: apply it again one row at a time, up to the failing row.
    for (qsizetype k = 0; k < run.size(); ++k) {
        auto pending = applyRun({run.at(k)}, firstRowNumber + k, result);
        if (!co_await pending)
            co_return false;
    }
    co_return true;
}
