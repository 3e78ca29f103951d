#include "services/song_csv_transfer.h"

#include "db/storage_error.h"
#include "services/song_service.h"
#include "util/uuid_util.h"

#include <QCoroFuture>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <exception>
#include <memory>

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

QFuture<QByteArray> SongCsvTransfer::exportFile() {
    return m_songService.getSongsAsCsvFile();
}

QCoro::Task<QString> SongCsvTransfer::exportToFile(QString path) {
    // Opened and committed here, written on the storage thread in between: one thread at a time.
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        co_return writeFailure(path, *file);
    auto writeFailed = std::make_shared<bool>(false);
    std::exception_ptr readError;
    try {
        auto pending = m_songService.writeSongsAsCsv(
            [file, writeFailed](QByteArrayView piece) {
                if (!*writeFailed && file->write(piece.data(), piece.size()) != piece.size())
                    *writeFailed = true;
            },
            exportPieceSize);
        co_await pending;
    } catch (...) {
        readError = std::current_exception();
    }
    if (readError) {
        file->cancelWriting();
        std::rethrow_exception(readError);
    }
    if (*writeFailed || !file->commit())
        co_return writeFailure(path, *file);
    co_return QString();
}

QString SongCsvTransfer::writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return writeFailure(path, file);
    return {};
}

QString SongCsvTransfer::writeFailure(const QString& path, QSaveFile& file) {
    const QString reason = file.errorString();
    file.cancelWriting();
    qCWarning(lcCsv).noquote() << "cannot write" << path << ":" << reason;
    return QStringLiteral("書き出せませんでした: %1（%2）").arg(path, reason);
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
    result.table = Csv::Table(std::move(bytes));
    return result;
}

QCoro::Task<SongCsvTransfer::ImportResult> SongCsvTransfer::importRows(Csv::Table table) {
    ImportResult result;
    // The songs are the rows after the header up to the first without four fields.
    qsizetype end = 1;
    while (end < table.rowCount() && table.fieldCount(end) == 4)
        ++end;
    const bool columnsWrong = end < table.rowCount();

    for (qsizetype first = 1; first < end; first += batchSize) {
        // Row i of the table is row i + 1 of the file.
        SongList run;
        for (qsizetype i = first; i < std::min(first + batchSize, end); ++i) {
            const QStringList row = table.row(i);
            // An empty id means a new song, under an id made here.
            const QString id = row.at(0).isEmpty() ? UuidUtil::createUuid() : row.at(0);
            run.append(Song{id, row.at(1), row.at(2), row.at(3), 0});
        }
        auto pending = applyRun(run, first + 1, result);
        if (!co_await pending)
            co_return result;
    }
    if (columnsWrong)
        result.message += columnMessage;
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
        for (qsizetype k = 0; k < run.size(); ++k)
            appendLine(result.message, firstRowNumber + k, outcomes.at(k), run.at(k));
        co_return true;
    }
    if (run.size() == 1) {
        result.failure = failureText(firstRowNumber, error);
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
