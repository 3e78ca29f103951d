#include "util/safe_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcSafeFile, "verlume.files")

namespace {

const QString kTemporarySuffix = QStringLiteral(".verlume-tmp");

bool processIsGone(qint64 pid) {
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

// The process id in a temporary's name ".NAME.PID.verlume-tmp", or -1.
qint64 writerOf(const QString& name) {
    if (!name.startsWith(u'.') || !name.endsWith(kTemporarySuffix))
        return -1;
    const QStringView stem = QStringView(name).chopped(kTemporarySuffix.size());
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot <= 0)
        return -1;
    bool isNumber = false;
    const qint64 pid = stem.sliced(dot + 1).toLongLong(&isNumber);
    return isNumber && pid > 0 ? pid : -1;
}

void removeStale(const QDir& dir, const QString& onlyFor) {
    const QString prefix = onlyFor.isEmpty() ? QStringLiteral(".") : u'.' + onlyFor + u'.';
    const QStringList names =
        dir.entryList({prefix + u'*' + kTemporarySuffix},
                      QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!onlyFor.isEmpty() && name.size() <= prefix.size() + kTemporarySuffix.size())
            continue;
        const qint64 pid = writerOf(name);
        if (pid > 0 && processIsGone(pid))
            QFile::remove(dir.filePath(name));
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

QString SafeFile::temporaryPath(const QString& path, qint64 pid) {
    const QFileInfo target(path);
    return target.dir().filePath(QStringLiteral(".") + target.fileName() + u'.' +
                                 QString::number(pid) + kTemporarySuffix);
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

SafeFile::Writer::Writer(QString path, Staleness staleness)
    : m_path(QFileInfo(path).absoluteFilePath())
    , m_staleness(staleness) {}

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
    // The link itself is looked at: a link is never written through, even a dangling one.
    if (target.isSymLink())
        return fail(
            QCoreApplication::translate("SafeFile", "シンボリックリンクには書き出しません"));
    if (target.exists() && !target.isFile())
        return fail(notRegularReason());
    m_replacing = target.exists();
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

SafeFile::ReadResult SafeFile::read(const QString& path, qint64 maxBytes) {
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
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        if (code == EACCES)
            return refuse(QCoreApplication::translate("SafeFile", "読み取りが許されていません"));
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
