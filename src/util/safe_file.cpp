#include "util/safe_file.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcSafeFile, "verlume.files")

namespace {

// Ours: "~syncthing~NAME.HOST-PID.verlume.tmp". Older versions wrote ".NAME.PID.verlume-tmp" and,
// in a library folder, ".syncthing.NAME.PID.verlume.tmp"; those are still known, and swept.
const QString kPrefix = QStringLiteral("~syncthing~");
const QString kSuffix = QStringLiteral(".verlume.tmp");
const QString kOlderSuffix = QStringLiteral(".verlume-tmp");
const QString kOlderFolderPrefix = QStringLiteral(".syncthing.");
// How much of a file's name its temporary's name keeps, in UTF-8 bytes: with the rest it stays
// within the 255 bytes that most file systems allow a name.
constexpr qsizetype kStemBytes = 160;
// A temporary of another machine is nobody's after this long (Syncthing's own cleaning of its
// temporaries waits as long).
constexpr qint64 kForeignLifetimeSeconds = 24 * 60 * 60;

// This machine, in eight characters: a temporary on a shared folder names the machine whose
// process wrote it, since only there can that process be asked after.
const QString& hostTag() {
    static const QString tag = [] {
        const QByteArray machine =
            QSysInfo::machineUniqueId() + '\n' + QSysInfo::machineHostName().toUtf8();
        return QString::fromLatin1(
            QCryptographicHash::hash(machine, QCryptographicHash::Md5).toHex().left(8));
    }();
    return tag;
}

// A file's name as its temporary keeps it: cut at a character, never inside one.
QString stemOf(const QString& fileName) {
    if (fileName.size() * 3 <= kStemBytes)
        return fileName;
    QString stem;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        const bool pair = fileName[i].isHighSurrogate() && i + 1 < fileName.size();
        const QString piece = fileName.mid(i, pair ? 2 : 1);
        bytes += piece.toUtf8().size();
        if (bytes > kStemBytes)
            break;
        stem += piece;
        i += pair ? 1 : 0;
    }
    return stem;
}

struct TemporaryName {
    QString stem; // the name of the file being written, as far as kept
    QString host; // "" for an older version's, which named no machine
    qint64 pid = -1;
};

// What the name of one of our temporaries says; nothing for another name.
std::optional<TemporaryName> parseTemporary(QStringView name) {
    const auto pidOf = [](QStringView digits) {
        bool isNumber = false;
        const qint64 pid = digits.toLongLong(&isNumber);
        return isNumber && pid > 0 ? pid : qint64(-1);
    };
    if (name.startsWith(kPrefix) && name.endsWith(kSuffix)) {
        const QStringView inner = name.sliced(kPrefix.size()).chopped(kSuffix.size());
        const qsizetype dot = inner.lastIndexOf(u'.');
        const qsizetype dash = inner.lastIndexOf(u'-');
        if (dot < 0 || dash < dot)
            return TemporaryName{inner.toString(), QStringLiteral("?"), -1};
        return TemporaryName{inner.first(dot).toString(),
                             inner.sliced(dot + 1, dash - dot - 1).toString(),
                             pidOf(inner.sliced(dash + 1))};
    }
    const bool older = name.startsWith(u'.') && name.endsWith(kOlderSuffix);
    const bool olderFolder = name.startsWith(kOlderFolderPrefix) && name.endsWith(kSuffix);
    if (!older && !olderFolder)
        return std::nullopt;
    const QStringView inner = olderFolder
                                  ? name.sliced(kOlderFolderPrefix.size()).chopped(kSuffix.size())
                                  : name.sliced(1).chopped(kOlderSuffix.size());
    const qsizetype dot = inner.lastIndexOf(u'.');
    if (dot <= 0)
        return std::nullopt;
    return TemporaryName{inner.first(dot).toString(), QString(), pidOf(inner.sliced(dot + 1))};
}

bool processIsGone(qint64 pid) {
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

// Removes the temporaries in `dir` that nobody writes any more; only those of the file named
// `onlyFor` when it is given.
void removeStale(const QDir& dir, const QString& onlyFor) {
    const QStringList names = dir.entryList(
        {kPrefix + u'*', QStringLiteral(".*") + kOlderSuffix, kOlderFolderPrefix + u'*'},
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& name : names) {
        const std::optional<TemporaryName> temporary = parseTemporary(name);
        if (!temporary)
            continue;
        if (!onlyFor.isEmpty() &&
            temporary->stem != (temporary->host.isEmpty() ? onlyFor : stemOf(onlyFor)))
            continue;
        const QString path = dir.filePath(name);
        const bool ours = temporary->host.isEmpty() || temporary->host == hostTag();
        const bool stale =
            ours ? temporary->pid > 0 && processIsGone(temporary->pid)
                 : QFileInfo(path).lastModified().secsTo(now) > kForeignLifetimeSeconds;
        if (stale)
            QFile::remove(path);
    }
}

} // namespace

bool SafeFile::isStandardOutput(const QString& path) {
    return path == QStringLiteral("-");
}

QString SafeFile::notRegularReason() {
    return QCoreApplication::translate(
        "SafeFile", "フォルダー、パイプ、デバイスなどの通常のファイルではありません");
}

QString SafeFile::diskFullReason() {
    return QCoreApplication::translate("SafeFile", "ディスクの空き容量が足りません");
}

QString SafeFile::systemReason(int code) {
    // The C library's own texts are English (or follow the system, not the program): the common
    // causes in the program's words, the rest by number.
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return diskFullReason();
    case ENOENT:
        return QCoreApplication::translate("SafeFile", "ファイルまたはフォルダがありません");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("SafeFile", "アクセスが許されていません");
    case EROFS:
        return QCoreApplication::translate("SafeFile", "読み取り専用のディスクです");
    case EISDIR:
        return QCoreApplication::translate("SafeFile", "フォルダです");
    case ENOTDIR:
        return QCoreApplication::translate("SafeFile", "パスの途中がフォルダではありません");
    case ENAMETOOLONG:
        return QCoreApplication::translate("SafeFile", "名前が長すぎます");
#ifdef ELOOP
    case ELOOP:
        return QCoreApplication::translate("SafeFile",
                                           "リンクをたどりきれません（循環しています）");
#endif
    case EEXIST:
        return QCoreApplication::translate("SafeFile", "同じ名前のものがすでにあります");
    case EIO:
        return QCoreApplication::translate(
            "SafeFile", "ディスクの読み書きに失敗しました（ディスクの故障かもしれません）");
    case EMFILE:
    case ENFILE:
        return QCoreApplication::translate("SafeFile", "開いているファイルが多すぎます");
    case EFBIG:
        return QCoreApplication::translate("SafeFile", "ファイルが大きすぎます");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QCoreApplication::translate("SafeFile", "使用中です");
    case EXDEV:
        return QCoreApplication::translate("SafeFile", "別のディスクへは移せません");
    case ENOMEM:
        return QCoreApplication::translate("SafeFile", "メモリが足りません");
    case EPIPE:
        return QCoreApplication::translate("SafeFile", "出力先が閉じられました");
    case 0:
        return QCoreApplication::translate("SafeFile", "原因不明のエラー");
    default:
        return QCoreApplication::translate("SafeFile", "システムのエラー（番号 %1）").arg(code);
    }
}

QString SafeFile::deviceReason(const QIODevice& device) {
    // Qt's texts for a file's errors are English: ours, from the kind of error.
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    switch (file ? file->error() : QFileDevice::UnspecifiedError) {
    case QFileDevice::ReadError:
        return QCoreApplication::translate("SafeFile", "読み込みに失敗しました");
    case QFileDevice::WriteError:
        return QCoreApplication::translate("SafeFile", "書き込みに失敗しました");
    case QFileDevice::ResourceError:
        return QCoreApplication::translate("SafeFile", "ディスクの空き容量かメモリが足りません");
    case QFileDevice::OpenError:
        return QCoreApplication::translate("SafeFile", "開けません");
    case QFileDevice::PermissionsError:
        return QCoreApplication::translate("SafeFile", "アクセスが許されていません");
    default:
        return QCoreApplication::translate("SafeFile", "原因不明のエラー");
    }
}

QString SafeFile::linkNotFollowedReason() {
    return QCoreApplication::translate("SafeFile", "シンボリックリンクは読みません");
}

QString SafeFile::temporaryPath(const QString& path, qint64 pid) {
    const QFileInfo target(path);
    return target.dir().filePath(kPrefix + stemOf(target.fileName()) + u'.' + hostTag() + u'-' +
                                 QString::number(pid) + kSuffix);
}

bool SafeFile::isTemporary(QStringView fileName) {
    return parseTemporary(fileName).has_value();
}

void SafeFile::removeStaleTemporaries(const QString& folder) {
    removeStale(QDir(folder), QString());
}

QString SafeFile::failureMessage(const QString& path, const QString& reason) {
    qCWarning(lcSafeFile).noquote() << "cannot write" << path << ":" << reason;
    QString oneLine = reason;
    oneLine.replace(u'\n', u' ');
    return QCoreApplication::translate("SafeFile", "書き出せませんでした: %1（%2）")
        .arg(path, oneLine);
}

QString SafeFile::reasonOf(int code, const QIODevice& device) {
    if (code == ENOSPC
#ifdef EDQUOT
        || code == EDQUOT
#endif
    )
        return diskFullReason();
    if (code == EACCES || code == EPERM || code == EROFS)
        return QCoreApplication::translate("SafeFile", "書き込みが許されていません");
    return code != 0 ? systemReason(code) : deviceReason(device);
}

SafeFile::Writer::Writer(QString path, Staleness staleness, Links links)
    : m_path(QFileInfo(path).absoluteFilePath())
    , m_staleness(staleness)
    , m_links(links) {}

SafeFile::Writer::~Writer() {
    cancel();
}

bool SafeFile::Writer::fail(const QString& reason) {
    m_error = reason;
    cancel();
    return false;
}

bool SafeFile::Writer::open() {
    const QFileInfo target(m_path);
    // The link itself is looked at: a link is never written through, even a dangling one. Where
    // it may be replaced, the rename puts the file in its place and leaves what it led to alone.
    const bool link = target.isSymLink();
    if (link && m_links == Links::Refuse)
        return fail(
            QCoreApplication::translate("SafeFile", "シンボリックリンクには書き出しません"));
    if (!link && target.exists() && !target.isFile())
        return fail(notRegularReason());
    m_replacing = !link && target.exists();
#ifdef Q_OS_UNIX
    struct stat status {};
    if (m_replacing) {
        if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0)
            return fail(systemReason(errno));
        // A file its owner made read-only is not replaced by someone who may not write it.
        if (::access(QFile::encodeName(m_path).constData(), W_OK) != 0)
            return fail(
                QCoreApplication::translate("SafeFile", "書き込みが許されていないファイルです"));
    }
#endif
    if (m_staleness == Staleness::Sweep)
        removeStale(target.dir(), target.fileName());
    m_file.setFileName(temporaryPath(m_path, QCoreApplication::applicationPid()));
    QFile::remove(m_file.fileName());
    // NewOnly: never follows a link planted under the temporary name.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const int code = errno;
        m_file.setFileName(QString());
        return fail(reasonOf(code, m_file));
    }
#ifdef Q_OS_UNIX
    if (m_replacing)
        ::fchmod(m_file.handle(), status.st_mode & 07777);
#endif
    return true;
}

bool SafeFile::Writer::write(QByteArrayView bytes) {
    if (!m_error.isEmpty() || !m_file.isOpen())
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 written = m_file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return fail(reasonOf(errno ? errno : ENOSPC, m_file));
        done += written;
    }
    return true;
}

bool SafeFile::Writer::commit(bool durable) {
    if (!m_error.isEmpty() || !m_file.isOpen())
        return false;
    errno = 0;
    if (!m_file.flush())
        return fail(reasonOf(errno ? errno : ENOSPC, m_file));
#ifdef Q_OS_UNIX
    // On the disk before the rename, so that a power loss leaves the old file or the new.
    if ((durable || m_replacing) && ::fsync(m_file.handle()) != 0)
        return fail(reasonOf(errno, m_file));
#else
    Q_UNUSED(durable);
#endif
    errno = 0;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return fail(reasonOf(errno, m_file));
        // Replaces the name in one step; a link that appeared meanwhile is replaced, not followed.
#ifdef Q_OS_UNIX
    if (::rename(QFile::encodeName(m_file.fileName()).constData(),
                 QFile::encodeName(m_path).constData()) != 0) {
        const int code = errno;
        return fail(systemReason(code));
    }
#else
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(m_file.fileName().toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), code);
    if (code) {
        return fail(systemReason(code.value()));
    }
#endif
    m_done = true;
    return true;
}

void SafeFile::Writer::cancel() {
    if (m_done || m_file.fileName().isEmpty())
        return;
    m_file.close();
    QFile::remove(m_file.fileName());
    m_done = true;
}

QString SafeFile::writeAll(QIODevice& device, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 written = device.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return reasonOf(errno ? errno : ENOSPC, device);
        done += written;
    }
    return {};
}

QString SafeFile::write(const QString& path, QByteArrayView bytes, bool standardOutput) {
    if (standardOutput && isStandardOutput(path)) {
        QFile out;
        // The descriptor itself, not stdio's buffer: a failed write (a full disk) is seen at once.
        std::fflush(stdout);
        out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QString reason = writeAll(out, bytes);
        return reason.isEmpty() ? QString() : failureMessage(path, reason);
    }
    Writer file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        return failureMessage(path, file.error());
    return {};
}

SafeFile::ReadResult SafeFile::read(const QString& path, qint64 maxBytes, Follow follow) {
    ReadResult result;
    const auto refuse = [&](const QString& reason) {
        result.reason = reason;
        result.bytes.clear();
        return result;
    };
    const auto tooLarge = [&](qint64 size) {
        result.tooLarge = true;
        return refuse(QCoreApplication::translate(
                          "SafeFile", "%1 バイトあります。読み込めるのは %2 バイトまでです")
                          .arg(QLocale().toString(size), QLocale().toString(maxBytes)));
    };
#ifdef Q_OS_UNIX
    // Opened without waiting, so that a pipe with no writer cannot hold the read; read with the
    // system's own calls, since a folder import reads thousands of small files.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                              (follow == Follow::NoLinks ? O_NOFOLLOW : 0));
    if (fd < 0) {
        const int code = errno;
        if (code == EACCES)
            return refuse(QCoreApplication::translate("SafeFile", "読み取りが許されていません"));
        if (code == ELOOP && follow == Follow::NoLinks) {
            result.notRegular = true;
            return refuse(linkNotFollowedReason());
        }
        return refuse(systemReason(code));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        result.notRegular = true;
        return refuse(notRegularReason());
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (status.st_size > maxBytes)
        return tooLarge(status.st_size);
    // One byte past the size, so that a file that grows while it is read is still seen whole up
    // to the limit.
    const qint64 wanted = qMin<qint64>(status.st_size, maxBytes) + 1;
    result.bytes.resize(wanted);
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t n = ::read(fd, result.bytes.data() + done, size_t(wanted - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(systemReason(errno));
        if (n == 0)
            break;
        done += n;
    }
    result.bytes.truncate(done);
#else
    QFile file(path);
    if (follow == Follow::NoLinks && QFileInfo(path).isSymLink()) {
        result.notRegular = true;
        return refuse(linkNotFollowedReason());
    }
    if (!QFileInfo(path).isFile()) {
        result.notRegular = QFileInfo::exists(path);
        return refuse(result.notRegular ? notRegularReason() : systemReason(ENOENT));
    }
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return refuse(errno ? systemReason(errno) : deviceReason(file));
    if (file.size() > maxBytes)
        return tooLarge(file.size());
    errno = 0;
    result.bytes = file.read(qMin(file.size(), maxBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(errno ? systemReason(errno) : deviceReason(file));
#endif
    if (result.bytes.size() > maxBytes)
        return tooLarge(result.bytes.size());
    return result;
}
