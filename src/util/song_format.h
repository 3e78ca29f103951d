#pragma once

#include "util/chordpro.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The kinds of song file we read and write, one row each: the command line, the file dialogs and
// the folder import take their suffixes, names and readers from here. A new format is a reader
// and a row in song_format.cpp.
struct SongFormat {
    // What a reader makes of one file's text.
    struct Read {
        QList<ChordPro::Song> songs;
        // What the file held that our songs do not keep, for the report ("{define} ×1").
        QString dropped;
        // Why the file gave no songs although it is of this format (broken XML); "" otherwise.
        QString error;
    };
    using Reader = Read (*)(const QString& text, const QString& baseName);
    using Writer = QString (*)(const ChordPro::Song& song);
    // How sure a reader is that the text is its own, 0 (not at all) to 100.
    using Sniffer = int (*)(QStringView text);

    QString id;           // "chordpro", "onsong", ...
    QString name;         // as shown in a file dialog
    QStringList suffixes; // lower case, without the dot; the first is the one written
    // The suffixes say this format alone: a ".cho" is ChordPro whatever it holds. Others (".txt",
    // ".xml") are shared and the text decides.
    bool suffixDecides = false;
    // Plain text; its sniffer is not tried on a file named as XML.
    bool plainText = true;
    Sniffer sniff = nullptr;
    // Null for our own CSV, which is applied row by row with its song ids.
    Reader read = nullptr;
    Writer write = nullptr;

    bool isCsv() const { return id == u"csv"; }
};

namespace SongFormats {

const QList<SongFormat>& all();
const SongFormat& byId(QStringView id);

// Whether files with this suffix (any case, without the dot) are looked at by a folder import.
bool isSongFileSuffix(const QString& suffix);

// The format of a file, from its name where the name decides, else from its text; plain chords
// over words when nothing else fits.
const SongFormat& of(const QString& path, QStringView text);

// For a file dialog: every song file first, then one filter a format.
QStringList nameFilters();
// "*.cho *.chordpro ..." of every format we read.
QString globs();

} // namespace SongFormats
