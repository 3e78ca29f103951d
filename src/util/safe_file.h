#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

class QIODevice;

// Every whole file the program writes or reads goes through here, with one guarantee:
//   - only a regular file is read or replaced; a folder, pipe or device is refused at once;
//   - a file is never seen half-written: the new content is written under a temporary name of
//     ours beside it, flushed to disk and renamed over it in one step;
//   - a file already there keeps its mode (a read-only file stays read-only);
//   - nothing is ever written through a symbolic link: a link is refused (or, where the caller
//     owns the folder, replaced), never followed;
//   - a temporary left by a killed run is removed by the next write to the same folder;
//   - a full disk is said as such, in the user's words, on one line.
// The temporaries are named so that the sync engines people keep their folders in (Syncthing,
// Dropbox, Nextcloud) never carry them to another device: "~syncthing~NAME.HOST-PID.verlume.tmp"
// (Syncthing skips its own prefix, Dropbox and Nextcloud skip "~*.tmp"). A folder read by the
// program skips them too, whatever carried them there.
// Reasons are short phrases for a message that names the file; `failureMessage` makes it.
namespace SafeFile {

// "-": standard output, for the command line's writes that can be piped.
bool isStandardOutput(const QString& path);

// The name of the temporary file that process `pid` of this machine writes while it replaces
// `path`.
QString temporaryPath(const QString& path, qint64 pid);

// Whether a file name is one of our temporaries, written here or on another machine, or by an
// older version of the program.
bool isTemporary(QStringView fileName);

// Removes the temporaries in `folder` that nobody is writing any more: those of this machine
// whose process is gone, and those of another machine (a shared folder, or one a sync engine
// carried them into) after a day. A write does this for its own file's name; a run writing many
// files into one folder calls this once beforehand.
void removeStaleTemporaries(const QString& folder);

// "書き出せませんでした: PATH（REASON）", on one line.
QString failureMessage(const QString& path, const QString& reason);

// The reason for a failed write whose C library error is `code`.
QString reasonOf(int code, const QIODevice& device);

// One file's new content, written a piece at a time. Nothing is seen under the name until
// commit(); a writer dropped or cancelled before that leaves the file as it was.
class Writer {
public:
    enum class Staleness {
        Sweep, // look for temporaries left by a killed run under this file's name
        Skip,  // the caller has swept the folder already
    };

    enum class Links {
        Refuse,  // a link at the path is an error: the user named a file that is not one
        Replace, // a link at the path is replaced by the file (a folder the program keeps)
    };

    explicit Writer(QString path, Staleness staleness = Staleness::Sweep,
                    Links links = Links::Refuse);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False (with error()) for a target that is not a regular file or cannot be written.
    bool open();
    bool write(QByteArrayView bytes);
    // Flushes to disk and renames into place. `durable` false skips the flush for a new file,
    // which would cost milliseconds a file in a large export.
    bool commit(bool durable = true);
    void cancel();
    const QString& error() const { return m_error; }

private:
    bool fail(const QString& reason);

    QString m_path;
    Staleness m_staleness;
    Links m_links;
    QFile m_file;
    QString m_error;
    bool m_replacing = false;
    bool m_done = false;
};

// Writes `bytes` as the file's whole content. The failure message naming the file, or "".
// With `standardOutput`, "-" writes to standard output instead.
QString write(const QString& path, QByteArrayView bytes, bool standardOutput = false);

// Writes every byte to an open device, retrying short writes; the reason, or "".
QString writeAll(QIODevice& device, QByteArrayView bytes);

struct ReadResult {
    QByteArray bytes;
    // The reason the file was not read ("" when it was), and whether the file is no regular
    // file at all (a pipe, device or folder), which a folder import names as such.
    QString reason;
    bool notRegular = false;
    bool tooLarge = false;
};

enum class Follow {
    Links,   // a file the user named, whatever leads to it
    NoLinks, // a file of a folder that others fill: a link there is refused, not followed
};

// The bytes of a regular file of at most `maxBytes`. Pipes, devices and folders are refused
// without waiting on them; what was opened is checked, not a name that might lead elsewhere.
ReadResult read(const QString& path, qint64 maxBytes, Follow follow = Follow::Links);

// The short reasons, for callers that build their own messages.
QString notRegularReason();
QString diskFullReason();
// The reason for a failure whose C library error is `code`, in the chosen language.
QString systemReason(int code);
// The reason for a failure of a device that left no C library error.
QString deviceReason(const QIODevice& device);
QString linkNotFollowedReason();

} // namespace SafeFile
