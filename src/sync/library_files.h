#pragma once

#include <QList>
#include <QString>

#include <optional>

// The files of a library folder, without any storage: the set file's text and the names the sync
// engines give their conflict copies. Whole files are read and written through SafeFile.
namespace LibraryFiles {

struct SetMember {
    QString songId;
    int keyShift = 0;
    // The fret the set plays the song with; none leaves it to the song's own {capo}.
    std::optional<int> capo;
    // Only for the reader of the file: the song's title, written as a note after the id.
    QString title;

    friend bool operator==(const SetMember& a, const SetMember& b) {
        return a.songId == b.songId && a.keyShift == b.keyShift && a.capo == b.capo;
    }
};

struct SetFile {
    QString playlistId;
    QString name;
    QList<SetMember> members;
};

// A set as a few lines a person can read and edit:
//   name: Friday night
//   id: 2f0c…
//   song: <song id> +2 capo 3   # Autumn Leaves – Joseph Kosma
// Lines starting with "#" and blank lines are notes.
QString writeSet(const SetFile& set);
// Null result (empty `name` and `playlistId` both) with `error` set when the text is no set.
// A set without an id line gets an empty `playlistId`: a set written by hand.
SetFile readSet(const QString& text, QString* error);

// Whether the file name is a conflict copy left by Syncthing ("x.sync-conflict-20240101-101010-
// ABCDEF0.cho"), Dropbox ("x (Mary's conflicted copy 2024-01-01).cho") or Nextcloud
// ("x (conflicted copy 2024-01-01 101010).cho").
bool isConflictCopy(const QString& fileName);
// The file name the copy stands beside ("x.cho"); the name itself when it is no copy.
QString conflictOriginal(const QString& fileName);

// A file name for a song or set: its title with the characters that some file systems refuse
// replaced, never empty, never hidden.
QString fileNameFor(const QString& title, const QString& suffix);

} // namespace LibraryFiles
