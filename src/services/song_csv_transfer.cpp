#include "services/song_csv_transfer.h"

#include "db/storage_error.h"
#include "services/song_service.h"
#include "util/uuid_util.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <exception>

Q_LOGGING_CATEGORY(lcCsv, "verlume.csv")

const QString SongCsvTransfer::columnMessage =
    QStringLiteral("ID,曲名,アーティスト名,楽譜の４列になってません。");

namespace {

// One line of the import message: the row, what happened to its song, name and artist.
void appendLine(QString& message, qsizetype rowNumber, int outcome, const Song& song) {
    message += QString::number(rowNumber);
    message += QStringLiteral("行目　");
    message += outcome == 0 ? QStringLiteral("更新　") : QStringLiteral("新規　");
    message += song.songName;
    message += QStringLiteral(" - ");
    message += song.artistName;
    message += u'\n';
}

QString failureText(qsizetype rowNumber, const std::exception_ptr& error) {
    QString reason;
    try {
        std::rethrow_exception(error);
    } catch (const StorageError& storageError) {
        reason = storageError.userMessage();
        qCWarning(lcCsv).noquote()
            << "import stopped at row" << rowNumber << ":" << storageError.detail();
    } catch (const std::exception& other) {
        qCWarning(lcCsv).noquote() << "import stopped at row" << rowNumber << ":" << other.what();
    } catch (...) {
        qCWarning(lcCsv).noquote() << "import stopped at row" << rowNumber;
    }
    QString text = QStringLiteral("%1行目をデータベースに保存できなかったため、ここで中断しました。"
                                  "%1行目から後は読み込んでいません。")
                       .arg(rowNumber);
    if (!reason.isEmpty())
        text += QStringLiteral("（") + reason + QStringLiteral("）");
    return text;
}

} // namespace

QString SongCsvTransfer::ImportResult::text() const {
    if (failure.isEmpty())
        return message;
    return message + failure;
}

QCoro::Task<Csv::Rows> SongCsvTransfer::exportRows() {
    auto pending = m_songService.getSongsAsCsv();
    Csv::Rows rows = co_await pending;
    co_return rows;
}

QString SongCsvTransfer::writeFile(const QString& path, const Csv::Rows& rows) {
    QSaveFile file(path);
    const QByteArray bytes = Csv::write(rows);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        qCWarning(lcCsv).noquote() << "cannot write" << path << ":" << reason;
        return QStringLiteral("書き出せませんでした: %1（%2）").arg(path, reason);
    }
    return {};
}

SongCsvTransfer::ReadResult SongCsvTransfer::readFile(const QString& path) {
    ReadResult result;
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        qCWarning(lcCsv).noquote() << "cannot read" << path << ":" << file.errorString();
        result.error =
            QStringLiteral("ファイルを読み込めませんでした: %1（%2）。何も読み込んでいません。")
                .arg(path, file.errorString());
        return result;
    }
    if (const auto fault = Csv::findUtf8Fault(bytes)) {
        qCWarning(lcCsv).noquote()
            << path << "is not UTF-8: byte" << fault->byteOffset + 1 << "line" << fault->line;
        result.error =
            QStringLiteral("ファイルが UTF-8 ではありません（%1行目、先頭から %2 バイト目）。"
                           "表計算ソフトが Shift_JIS で保存した CSV かもしれません。"
                           "UTF-8 の CSV として保存し直してから読み込んでください。"
                           "何も読み込んでいません。")
                .arg(fault->line)
                .arg(fault->byteOffset + 1);
        return result;
    }
    result.rows = Csv::read(bytes);
    return result;
}

QCoro::Task<SongCsvTransfer::ImportResult> SongCsvTransfer::importRows(Csv::Rows rows) {
    ImportResult result;
    // The songs up to the first row without four fields; row i of the file is songs[i - 2].
    SongList songs;
    bool columnsWrong = false;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        if (row.size() != 4) {
            columnsWrong = true;
            break;
        }
        // An empty id means a new song, under an id made here.
        const QString id = row.at(0).isEmpty() ? UuidUtil::createUuid() : row.at(0);
        songs.append(Song{id, row.at(1), row.at(2), row.at(3), 0});
    }
    rows.clear();

    qsizetype next = 0;
    qsizetype step = batchSize;
    // Where a failed run started; the rows are then replayed one at a time up to its end.
    qsizetype replayEnd = -1;
    while (next < songs.size()) {
        const qsizetype count = std::min(step, songs.size() - next);
        const SongList run = songs.sliced(next, count);
        std::exception_ptr error;
        QList<int> outcomes;
        try {
            auto pending = m_songService.updateSongsFromCsv(run);
            outcomes = co_await pending;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            if (count == 1) {
                result.failure = failureText(next + 2, error);
                co_return result;
            }
            // The whole run was rolled back: find its failing row one row at a time.
            replayEnd = next + count;
            step = 1;
            continue;
        }
        for (qsizetype k = 0; k < count; ++k)
            appendLine(result.message, next + k + 2, outcomes.at(k), run.at(k));
        next += count;
        if (replayEnd >= 0 && next >= replayEnd) {
            replayEnd = -1;
            step = batchSize;
        }
    }
    if (columnsWrong)
        result.message += columnMessage;
    co_return result;
}
