#include "services/song_file_transfer.h"

#include "db/storage_error.h"
#include "services/song_csv_transfer.h"
#include "services/song_service.h"
#include "util/chordpro.h"
#include "util/chords_over_words.h"
#include "util/text_decoding.h"
#include "util/uuid_util.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>

#include <exception>

Q_LOGGING_CATEGORY(lcSongFiles, "verlume.songfiles")

namespace {

const QStringList songFileSuffixes = {QStringLiteral("csv"),    QStringLiteral("txt"),
                                      QStringLiteral("cho"),    QStringLiteral("chordpro"),
                                      QStringLiteral("chopro"), QStringLiteral("crd"),
                                      QStringLiteral("pro")};

QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StorageError& storageError) {
        qCWarning(lcSongFiles).noquote() << storageError.detail();
        if (!storageError.userMessage().isEmpty())
            return storageError.userMessage();
    } catch (const std::exception& other) {
        qCWarning(lcSongFiles).noquote() << other.what();
    } catch (...) {
    }
    return QStringLiteral("データベースに保存できませんでした。");
}

} // namespace

SongFileTransfer::Format SongFileTransfer::formatOf(const QString& path, const QString& text) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv")
        return Format::Csv;
    if (ChordPro::isChordProSuffix(suffix))
        return Format::ChordPro;
    if (text.startsWith(QStringLiteral("ID,SONG NAME,")))
        return Format::Csv;
    return ChordPro::looksLikeChordPro(text) ? Format::ChordPro : Format::ChordsOverWords;
}

QStringList SongFileTransfer::expand(const QStringList& paths, QStringList& failures) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QFileInfoList entries =
                QDir(path).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
            for (const QFileInfo& entry : entries) {
                if (songFileSuffixes.contains(entry.suffix().toLower()))
                    files.append(entry.filePath());
            }
        } else if (info.exists()) {
            files.append(path);
        } else {
            failures.append(path + QStringLiteral(": ファイルが見つかりません。"));
        }
    }
    return files;
}

QCoro::Task<SongFileTransfer::ImportResult> SongFileTransfer::importFiles(QStringList paths) {
    ImportResult result;
    const QStringList files = expand(paths, result.failures);
    SongCsvTransfer csv(m_songService);
    for (const QString& path : files) {
        auto fail = [&](const QString& reason) {
            result.report += path + u'\n' + reason + u'\n';
            result.failures.append(path + QStringLiteral(": ") + reason);
        };
        const bool csvName = QFileInfo(path).suffix().toLower() == u"csv";
        TextDecoding::Result decoded;
        if (!csvName) {
            QFile file(path);
            QByteArray bytes;
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            if (!file.isOpen() || file.error() != QFileDevice::NoError) {
                fail(
                    QStringLiteral("ファイルを読み込めませんでした（%1）。何も読み込んでいません。")
                        .arg(file.errorString()));
                continue;
            }
            decoded = TextDecoding::decode(bytes);
            if (!decoded.error.isEmpty()) {
                fail(decoded.error);
                continue;
            }
        }
        const Format format = csvName ? Format::Csv : formatOf(path, decoded.text);
        if (format == Format::Csv) {
            // Our own CSV, exactly as the CSV import reads it.
            SongCsvTransfer::ReadResult read = SongCsvTransfer::readFile(path);
            if (!read.error.isEmpty()) {
                fail(read.error);
                continue;
            }
            auto pending = csv.importRows(std::move(read.table));
            const SongCsvTransfer::ImportResult applied = co_await pending;
            result.report += path + u'\n' + applied.message;
            if (!applied.message.isEmpty() && !applied.message.endsWith(u'\n'))
                result.report += u'\n';
            if (!applied.failure.isEmpty()) {
                result.report += applied.failure + u'\n';
                result.failures.append(path + QStringLiteral(": ") + applied.failure);
            }
            continue;
        }

        const QString baseName = QFileInfo(path).completeBaseName();
        ChordPro::ReadResult read;
        if (format == Format::ChordPro) {
            read = ChordPro::read(decoded.text, baseName);
        } else {
            const QString markup = ChordsOverWords::toMarkup(decoded.text);
            if (!markup.trimmed().isEmpty())
                read.songs.append({baseName, QString(), markup});
        }
        SongList songs;
        songs.reserve(read.songs.size());
        for (const ChordPro::Song& song : std::as_const(read.songs))
            songs.append(
                Song{UuidUtil::createUuid(), song.songName, song.artistName, song.source, 0});

        std::exception_ptr error;
        try {
            // One transaction a file: a file is added whole or not at all.
            auto pending = m_songService.updateSongsFromCsv(songs);
            co_await pending;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            fail(reasonOf(error) + QStringLiteral("このファイルの曲は追加していません。"));
            continue;
        }
        result.report += path + u'\n';
        for (const Song& song : std::as_const(songs))
            result.report += QStringLiteral("追加　") + song.songName + QStringLiteral(" - ") +
                             song.artistName + u'\n';
        if (songs.isEmpty())
            result.report += QStringLiteral("曲がありません。\n");
        const QString dropped = ChordPro::droppedSummary(read);
        if (!dropped.isEmpty())
            result.report += QStringLiteral("読み込まなかったもの: ") + dropped + u'\n';
    }
    co_return result;
}

QString SongFileTransfer::safeFileName(const QString& songName) {
    QString name;
    name.reserve(songName.size());
    for (const QChar c : songName) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F ||
                             c.category() == QChar::Other_Control ||
                             c.category() == QChar::Other_Format;
        static const QString reserved = QStringLiteral("/\\:*?\"<>|");
        name += control || reserved.contains(c) ? u'_' : c;
    }
    while (name.contains(QStringLiteral("..")))
        name.replace(QStringLiteral(".."), QStringLiteral("."));
    // Windows drops spaces and dots at the end of a name, and a leading dot hides a file.
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    if (name.size() > 100)
        name.truncate(100);
    static const QSet<QString> windowsDevices = {
        QStringLiteral("con"),  QStringLiteral("prn"),  QStringLiteral("aux"),
        QStringLiteral("nul"),  QStringLiteral("com1"), QStringLiteral("com2"),
        QStringLiteral("com3"), QStringLiteral("com4"), QStringLiteral("lpt1"),
        QStringLiteral("lpt2"), QStringLiteral("lpt3")};
    if (windowsDevices.contains(name.toLower()))
        name += u'_';
    if (name.isEmpty())
        name = QStringLiteral("song");
    return name;
}

QCoro::Task<SongFileTransfer::ExportResult> SongFileTransfer::exportChordPro(QString folder) {
    ExportResult result;
    auto pending = m_songService.getSongs();
    const SongList songs = co_await pending;
    if (!QDir().mkpath(folder)) {
        result.failure = QStringLiteral("フォルダを作れませんでした: %1").arg(folder);
        co_return result;
    }
    const QDir dir(folder);
    // Names differing only in case are one file on macOS and Windows.
    QSet<QString> used;
    for (const Song& song : songs) {
        const QString base = safeFileName(song.songName);
        QString name = base;
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        used.insert(name.toLower());

        const QString path = dir.filePath(name + QStringLiteral(".cho"));
        const QByteArray bytes =
            ChordPro::write(song.songName, song.artistName, song.source).toUtf8();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            result.failure =
                QStringLiteral("書き出せませんでした: %1（%2）").arg(path, file.errorString());
            file.cancelWriting();
            co_return result;
        }
        ++result.written;
    }
    co_return result;
}
