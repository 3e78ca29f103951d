#include "sync/library_files.h"

#include "util/safe_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace LibraryFiles {

namespace {

// Syncthing skips files named like its own temporaries; our suffix tells ours from its own.
const QString tempPrefix = QStringLiteral(".syncthing.");
const QString tempSuffix = QStringLiteral(".verlume.tmp");

const QRegularExpression& syncthingCopy() {
    static const QRegularExpression re(
        QStringLiteral("\\.sync-conflict-\\d{8}-\\d{6}(-[A-Z0-9]+)?"));
    return re;
}

// Dropbox and Nextcloud both put "conflicted copy" in parentheses before the suffix.
const QRegularExpression& bracketCopy() {
    static const QRegularExpression re(QStringLiteral("\\s*\\([^()]*conflicted copy[^()]*\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString writeSet(const SetFile& set) {
    QString out;
    out +=
        QStringLiteral("# A set of Verlume: its songs by id, in order, each with its key shift.\n");
    out += QStringLiteral("name: ") + set.name + u'\n';
    out += QStringLiteral("id: ") + set.playlistId + u'\n';
    for (const SetMember& m : set.members) {
        out += QStringLiteral("song: ") + m.songId + u' ';
        out += (m.keyShift > 0 ? QStringLiteral("+") : QString()) + QString::number(m.keyShift);
        if (m.capo)
            out += QStringLiteral(" capo ") + QString::number(*m.capo);
        if (!m.title.isEmpty())
            out += QStringLiteral("   # ") + QString(m.title).replace(u'\n', u' ');
        out += u'\n';
    }
    return out;
}

SetFile readSet(const QString& text, QString* error) {
    SetFile set;
    bool haveName = false;
    int lineNumber = 0;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView raw : lines) {
        ++lineNumber;
        QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype colon = line.indexOf(u':');
        const QString key = colon < 0 ? QString() : line.left(colon).trimmed().toString().toLower();
        QStringView value = colon < 0 ? QStringView() : line.mid(colon + 1).trimmed();
        if (key == u"name") {
            set.name = value.toString();
            haveName = true;
        } else if (key == u"id") {
            set.playlistId = value.toString();
        } else if (key == u"song") {
            const qsizetype note = value.indexOf(u'#');
            if (note >= 0)
                value = value.left(note).trimmed();
            const auto parts = value.split(u' ', Qt::SkipEmptyParts);
            bool ok = !parts.isEmpty();
            SetMember m;
            if (ok)
                m.songId = parts[0].toString();
            if (ok && parts.size() > 1) {
                QStringView shift = parts[1];
                if (shift.startsWith(u'+'))
                    shift = shift.mid(1);
                m.keyShift = shift.toInt(&ok);
                ok = ok && m.keyShift >= -11 && m.keyShift <= 11;
            }
            if (ok && parts.size() > 2) {
                const int fret =
                    parts.size() == 4 && parts[2] == u"capo" ? parts[3].toInt(&ok) : -1;
                ok = ok && fret >= 0 && fret <= 11;
                m.capo = fret;
            }
            if (!ok || parts.size() > 4) {
                if (error)
                    *error = QCoreApplication::translate(
                                 "LibraryFiles",
                                 "line %1: a song line is \"song: <id> <key shift> [capo <fret>]\"")
                                 .arg(lineNumber);
                return {};
            }
            set.members.append(m);
        } else {
            if (error)
                *error = QCoreApplication::translate("LibraryFiles",
                                                     "line %1: \"%2\" is no line of a set")
                             .arg(lineNumber)
                             .arg(line.left(40));
            return {};
        }
    }
    if (!haveName || set.name.trimmed().isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("LibraryFiles", "no \"name:\" line");
        return {};
    }
    return set;
}

bool isConflictCopy(const QString& fileName) {
    return syncthingCopy().match(fileName).hasMatch() || bracketCopy().match(fileName).hasMatch();
}

QString conflictOriginal(const QString& fileName) {
    QString name = fileName;
    name.remove(syncthingCopy());
    name.remove(bracketCopy());
    return name;
}

QString fileNameFor(const QString& title, const QString& suffix) {
    QString name;
    name.reserve(title.size());
    for (QChar c : title) {
        if (c < u' ' || QStringView(u"/\\:*?\"<>|").contains(c))
            name += u'_';
        else
            name += c;
    }
    name = name.simplified();
    while (name.startsWith(u'.') || name.startsWith(u'~'))
        name.remove(0, 1);
    // Room for a suffix of ours and the engines' own within the usual 255-byte limit.
    while (name.toUtf8().size() > 150)
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return name + u'.' + suffix;
}

bool isOwnTemporary(const QString& fileName) {
    return fileName.startsWith(tempPrefix) && fileName.endsWith(tempSuffix);
}

bool writeWhole(const QString& path, const QByteArray& data, QString* error) {
#ifndef Q_OS_UNIX
    // Elsewhere Qt's own atomic writer serves; its temporary is not named for the engines.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = QCoreApplication::translate("LibraryFiles", "Could not write %1: %2")
                     .arg(path, SafeFile::deviceReason(file));
    return false;
#else
    const QFileInfo target(path);
    const QString temp = target.dir().filePath(tempPrefix + target.fileName() + u'.' +
                                               QString::number(::getpid()) + tempSuffix);
    const QByteArray tempName = QFile::encodeName(temp);
    // The message for a step that failed, with the C library's cause in the user's words.
    auto fail = [&](bool replacing) {
        const QString reason = SafeFile::systemReason(errno);
        if (error)
            *error =
                (replacing ? QCoreApplication::translate("LibraryFiles", "Could not replace %1: %2")
                           : QCoreApplication::translate("LibraryFiles", "Could not write %1: %2"))
                    .arg(path, reason);
        ::unlink(tempName.constData());
        return false;
    };
    // A leftover of ours under this name goes first; O_EXCL | O_NOFOLLOW then never follow a link
    // planted at the temporary's name.
    ::unlink(tempName.constData());
    const int fd =
        ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(false);
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return fail(false);
        }
        written += n;
    }
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail(false);
    }
    ::close(fd);
    if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(true);
    return true;
#endif
}

void sweepTemporaries(const QString& folder) {
    QDir dir(folder);
    const auto names =
        dir.entryList({tempPrefix + u'*' + tempSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        dir.remove(name);
}

} // namespace LibraryFiles
