<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>ChordPro</name>
    <message>
        <source># の行 ×%1</source>
        <translation># lines ×%1</translation>
    </message>
    <message>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>ChordSourceUtil</name>
    <message>
        <source>%1: shapes in %2</source>
        <translation>%1: shapes in %2</translation>
    </message>
    <message>
        <source>Key %1</source>
        <translation>Key %1</translation>
    </message>
    <message>
        <source>Capo %1</source>
        <translation>Capo %1</translation>
    </message>
    <message>
        <source>%1 BPM</source>
        <translation>%1 BPM</translation>
    </message>
    <message>
        <source>Album %1</source>
        <translation>Album %1</translation>
    </message>
    <message>
        <source>Music %1</source>
        <translation>Music %1</translation>
    </message>
    <message>
        <source>Words %1</source>
        <translation>Words %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>(see verlume --help)</source>
        <translation>(see verlume --help)</translation>
    </message>
    <message>
        <source>データベースを読み込めませんでした。</source>
        <translation>Could not read the database.</translation>
    </message>
    <message>
        <source>%1 何も書き出していません。</source>
        <translation>%1 Nothing was written.</translation>
    </message>
    <message>
        <source>Qt&apos;s SQLite driver (QSQLITE) is not installed.</source>
        <translation>Qt&apos;s SQLite driver (QSQLITE) is not installed.</translation>
    </message>
    <message>
        <source>「%1」というプレイリストはありません。</source>
        <translation>There is no playlist called “%1”.</translation>
    </message>
    <message>
        <source>名前にそれを含むプレイリスト:
  %1</source>
        <translation>Playlists whose names contain it:
  %1</translation>
    </message>
    <message>
        <source>「%1」という曲はありません。</source>
        <translation>There is no song called “%1”.</translation>
    </message>
    <message>
        <source>名前にそれを含む曲:
  %1</source>
        <translation>Songs whose names contain it:
  %1</translation>
    </message>
    <message numerus="yes">
        <source>「%1」というプレイリストが %Ln つあります。id で一つを選んでください:
  %2</source>
        <translation>
            <numerusform>There is %Ln playlist called “%1”. Choose one by its id:
  %2</numerusform>
            <numerusform>There are %Ln playlists called “%1”. Choose one by its id:
  %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>「%1」という曲が %Ln つあります。id で一つを選んでください:
  %2</source>
        <translation>
            <numerusform>There is %Ln song called “%1”. Choose one by its id:
  %2</numerusform>
            <numerusform>There are %Ln songs called “%1”. Choose one by its id:
  %2</numerusform>
        </translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <comment>a name and what tells it apart</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲</source>
        <translation>
            <numerusform>%Ln song</numerusform>
            <numerusform>%Ln songs</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲、1 曲目「%1」</source>
        <translation>
            <numerusform>%Ln song, the first “%1”</numerusform>
            <numerusform>%Ln songs, the first “%1”</numerusform>
        </translation>
    </message>
    <message>
        <source>id「%1」のプレイリストはありません。</source>
        <translation>There is no playlist with the id “%1”.</translation>
    </message>
    <message>
        <source>id「%1」の曲はありません。</source>
        <translation>There is no song with the id “%1”.</translation>
    </message>
    <message>
        <source>「%1」は読めませんでした。</source>
        <translation>Could not read “%1”.</translation>
    </message>
    <message>
        <source>unknown tuning: %1 (one of %2, or the open strings&apos; notes from the lowest, such as DADGAD)</source>
        <translation>unknown tuning: %1 (one of %2, or the open strings&apos; notes from the lowest, such as DADGAD)</translation>
    </message>
    <message>
        <source>the capo is a fret from 0 to 11, not %1</source>
        <translation>the capo is a fret from 0 to 11, not %1</translation>
    </message>
    <message>
        <source>, capo %1: the %2 shape</source>
        <translation>, capo %1: the %2 shape</translation>
    </message>
    <message>
        <source>: no chord, nothing to fret</source>
        <translation>: no chord, nothing to fret</translation>
    </message>
    <message>
        <source>not a chord name the diagrams can read: %1</source>
        <translation>not a chord name the diagrams can read: %1</translation>
    </message>
    <message>
        <source>no playable voicing of %1 in this tuning and capo</source>
        <translation>no playable voicing of %1 in this tuning and capo</translation>
    </message>
    <message>
        <source>予期しないエラーで中断しました。</source>
        <translation>Stopped by an unexpected error.</translation>
    </message>
    <message>
        <source>Verlume keeps guitar chord sheets.
Without options, it opens its window, which needs a display.
With --export or --import, it copies the song collection to or from a CSV file
without a window, exactly as the IMPORT／EXPORT screen does.
</source>
        <translation>Verlume keeps guitar chord sheets.
Without options, it opens its window, which needs a display.
With --export or --import, it copies the song collection to or from a CSV file
without a window, exactly as the IMPORT／EXPORT screen does.
</translation>
    </message>
    <message>
        <source>the window needs a display, and none is set (DISPLAY or WAYLAND_DISPLAY); without one, use the command line: verlume --export FILE, verlume --import FILE (see verlume --help).</source>
        <translation>the window needs a display, and none is set (DISPLAY or WAYLAND_DISPLAY); without one, use the command line: verlume --export FILE, verlume --import FILE (see verlume --help).</translation>
    </message>
    <message>
        <source>--tuning and --capo go with --chord &lt;name&gt;</source>
        <translation>--tuning and --capo go with --chord &lt;name&gt;</translation>
    </message>
    <message>
        <source>give one chord, one tuning and one capo only</source>
        <translation>give one chord, one tuning and one capo only</translation>
    </message>
    <message>
        <source>--chord goes alone with --tuning and --capo</source>
        <translation>--chord goes alone with --tuning and --capo</translation>
    </message>
    <message>
        <source>give one file and one name only</source>
        <translation>give one file and one name only</translation>
    </message>
    <message>
        <source>--export-chordpro with --playlist goes alone with its name</source>
        <translation>--export-chordpro with --playlist goes alone with its name</translation>
    </message>
    <message>
        <source>--playlist, --song, --songbook and the paper options go with --pdf &lt;file&gt;</source>
        <translation>--playlist, --song, --songbook and the paper options go with --pdf &lt;file&gt;</translation>
    </message>
    <message>
        <source>give --pdf one of --playlist &lt;name&gt;, --playlist-id &lt;id&gt;, --song &lt;name&gt;, --song-id &lt;id&gt;, or --songbook</source>
        <translation>give --pdf one of --playlist &lt;name&gt;, --playlist-id &lt;id&gt;, --song &lt;name&gt;, --song-id &lt;id&gt;, or --songbook</translation>
    </message>
    <message>
        <source>--songbook goes with a playlist or with every song</source>
        <translation>--songbook goes with a playlist or with every song</translation>
    </message>
    <message>
        <source>--right-hand goes with --songbook</source>
        <translation>--right-hand goes with --songbook</translation>
    </message>
    <message>
        <source>--type is small, normal or large</source>
        <translation>--type is small, normal or large</translation>
    </message>
    <message>
        <source>--pdf goes alone with its name</source>
        <translation>--pdf goes alone with its name</translation>
    </message>
    <message>
        <source>unexpected argument: %1</source>
        <translation>unexpected argument: %1</translation>
    </message>
    <message>
        <source>give either --export or --import, not both</source>
        <translation>give either --export or --import, not both</translation>
    </message>
    <message>
        <source>nothing to do</source>
        <translation>nothing to do</translation>
    </message>
    <message>
        <source>give one file only</source>
        <translation>give one file only</translation>
    </message>
    <message>
        <source>Exit status:
  0  Every row of the file was applied, every song file imported (or already
     there), or the export was written.
  1  A failure stopped the run: a file that cannot be read or written, the
     database, a full disk, or wrong options.
  2  The file was read, but not every row was applied because of what it holds:
     a row without exactly four fields, a quote that is never closed, or no
     song rows at all; or a song file that is empty, too large, not text, or in
     an encoding that is not read.
     The message names the row or the file. For --chord: a name that cannot
     be read as a chord, or one that has no playable voicing.
</source>
        <translation>Exit status:
  0  Every row of the file was applied, every song file imported (or already
     there), or the export was written.
  1  A failure stopped the run: a file that cannot be read or written, the
     database, a full disk, or wrong options.
  2  The file was read, but not every row was applied because of what it holds:
     a row without exactly four fields, a quote that is never closed, or no
     song rows at all; or a song file that is empty, too large, not text, or in
     an encoding that is not read.
     The message names the row or the file. For --chord: a name that cannot
     be read as a chord, or one that has no playable voicing.
</translation>
    </message>
    <message>
        <source>データベースのエラーで中断しました（%1）。</source>
        <translation>Stopped by a database error (%1).</translation>
    </message>
    <message>
        <source>Usage: verlume [--export &lt;file&gt; | --import &lt;file&gt; [&lt;file&gt;...] |
                --export-chordpro &lt;folder&gt; | --export-openlyrics &lt;folder&gt; |
                --export-chordpro &lt;file&gt; --playlist &lt;name&gt; |
                --pdf &lt;file&gt; (--playlist &lt;name&gt; | --playlist-id &lt;id&gt; |
                              --song &lt;name&gt; | --song-id &lt;id&gt;) [--songbook]
                              [--type small|normal|large] [--fit]
                              [--right-hand] [--no-chord-boxes] |
                --pdf &lt;file&gt; --songbook |
                --chord &lt;name&gt; [--tuning &lt;tuning&gt;] [--capo &lt;fret&gt;]]
</source>
        <translation>Usage: verlume [--export &lt;file&gt; | --import &lt;file&gt; [&lt;file&gt;...] |
                --export-chordpro &lt;folder&gt; | --export-openlyrics &lt;folder&gt; |
                --export-chordpro &lt;file&gt; --playlist &lt;name&gt; |
                --pdf &lt;file&gt; (--playlist &lt;name&gt; | --playlist-id &lt;id&gt; |
                              --song &lt;name&gt; | --song-id &lt;id&gt;) [--songbook]
                              [--type small|normal|large] [--fit]
                              [--right-hand] [--no-chord-boxes] |
                --pdf &lt;file&gt; --songbook |
                --chord &lt;name&gt; [--tuning &lt;tuning&gt;] [--capo &lt;fret&gt;]]
</translation>
    </message>
    <message>
        <source>Options:
  --export &lt;file&gt;  Writes every song to &lt;file&gt; as CSV (UTF-8, rows separated by
                   CR LF). A regular file already there is replaced; anything
                   else (a folder, a pipe, a device) is refused.
                   With - as &lt;file&gt;, the CSV goes to standard output.
  --import &lt;file&gt;  Updates or adds the songs of the CSV file &lt;file&gt;, row by row.
                   The file must be a regular file of at most 1 GB.
                   The report goes to standard output; why the import stopped
                   goes to standard error, as its last line.
                   More files and folders may follow &lt;file&gt;: song files of
                   other programs (%1)
                   each add their songs as new songs on top, file by file; a
                   folder is read with its subfolders. A song already stored
                   (same name, artist and markup) is not added again; a file
                   exported by this program updates its song. Every file is
                   reported as it is stored, then one summary line.
  --export-chordpro &lt;folder&gt;
                   Writes every song to &lt;folder&gt; as one ChordPro file a song
                   (.cho), replacing files of the same name.
  --export-openlyrics &lt;folder&gt;
                   The same as one OpenLyrics file a song (.xml), which OpenLP
                   and other worship programs read.
  --export-chordpro &lt;file&gt; --playlist &lt;name&gt;
                   Writes the playlist called &lt;name&gt; to &lt;file&gt; as one ChordPro
                   file, every song in the playlist&apos;s key, its {key} too.
                   With - as &lt;file&gt;, it goes to standard output.
  --pdf &lt;file&gt; --playlist &lt;name&gt;
                   Writes the playlist called &lt;name&gt; to &lt;file&gt; as PDF: a cover
                   sheet with its songs, then every song in the playlist&apos;s key.
  --pdf &lt;file&gt; --song &lt;name&gt;
                   Writes the song called &lt;name&gt; to &lt;file&gt; as PDF.
                   The paper is the default printer&apos;s, else A4 (Letter where
                   the locale measures in inches). A name that matches no
                   playlist or song, or several, exits with 1 and lists them
                   with what tells them apart and their ids.
                   With - as &lt;file&gt;, the PDF goes to standard output.
  --playlist-id &lt;id&gt;, --song-id &lt;id&gt;
                   Choose the playlist or song by the id that list gives.
  --songbook       A book instead: a title sheet, contents, every song on a
                   new sheet, an index by title and by artist, bookmarks and
                   links. Without --playlist, of every song.
  --right-hand     In a book, every song starts on an odd sheet (two-sided).
  --type small|normal|large
                   The size of the type: 10, 12 (the default) or 14 points.
  --fit            Every song on as few sheets as it goes on, over one or two
                   columns, its type down to 80 % where that saves a sheet.
  --no-chord-boxes Leaves out the box of chord diagrams under each song&apos;s
                   title. The diagrams, their tuning and the chord names
                   follow the viewer&apos;s settings.
  --chord &lt;name&gt; [--tuning &lt;tuning&gt;] [--capo &lt;fret&gt;]
                   Prints the ways to finger the chord &lt;name&gt; on a guitar, best
                   first, one a line: the frets from the lowest string, x for a
                   string not played, counted from the capo. The first line,
                   starting with #, names the tuning and the capo&apos;s shape.
                   &lt;tuning&gt;: Standard (the default), &quot;Drop D&quot;, DADGAD,
                   &quot;Open G&quot;, &quot;Open D&quot;, &quot;Half-step down&quot;, or the open
                   strings&apos; notes from the lowest (&quot;C G C F A D&quot;).
                   &lt;fret&gt;: 0 (no capo) to 11. The chord is the one that sounds.
  -h, --help       Shows this help.
  -v, --version    Shows the version.
</source>
        <translation>Options:
  --export &lt;file&gt;  Writes every song to &lt;file&gt; as CSV (UTF-8, rows separated by
                   CR LF). A regular file already there is replaced; anything
                   else (a folder, a pipe, a device) is refused.
                   With - as &lt;file&gt;, the CSV goes to standard output.
  --import &lt;file&gt;  Updates or adds the songs of the CSV file &lt;file&gt;, row by row.
                   The file must be a regular file of at most 1 GB.
                   The report goes to standard output; why the import stopped
                   goes to standard error, as its last line.
                   More files and folders may follow &lt;file&gt;: song files of
                   other programs (%1)
                   each add their songs as new songs on top, file by file; a
                   folder is read with its subfolders. A song already stored
                   (same name, artist and markup) is not added again; a file
                   exported by this program updates its song. Every file is
                   reported as it is stored, then one summary line.
  --export-chordpro &lt;folder&gt;
                   Writes every song to &lt;folder&gt; as one ChordPro file a song
                   (.cho), replacing files of the same name.
  --export-openlyrics &lt;folder&gt;
                   The same as one OpenLyrics file a song (.xml), which OpenLP
                   and other worship programs read.
  --export-chordpro &lt;file&gt; --playlist &lt;name&gt;
                   Writes the playlist called &lt;name&gt; to &lt;file&gt; as one ChordPro
                   file, every song in the playlist&apos;s key, its {key} too.
                   With - as &lt;file&gt;, it goes to standard output.
  --pdf &lt;file&gt; --playlist &lt;name&gt;
                   Writes the playlist called &lt;name&gt; to &lt;file&gt; as PDF: a cover
                   sheet with its songs, then every song in the playlist&apos;s key.
  --pdf &lt;file&gt; --song &lt;name&gt;
                   Writes the song called &lt;name&gt; to &lt;file&gt; as PDF.
                   The paper is the default printer&apos;s, else A4 (Letter where
                   the locale measures in inches). A name that matches no
                   playlist or song, or several, exits with 1 and lists them
                   with what tells them apart and their ids.
                   With - as &lt;file&gt;, the PDF goes to standard output.
  --playlist-id &lt;id&gt;, --song-id &lt;id&gt;
                   Choose the playlist or song by the id that list gives.
  --songbook       A book instead: a title sheet, contents, every song on a
                   new sheet, an index by title and by artist, bookmarks and
                   links. Without --playlist, of every song.
  --right-hand     In a book, every song starts on an odd sheet (two-sided).
  --type small|normal|large
                   The size of the type: 10, 12 (the default) or 14 points.
  --fit            Every song on as few sheets as it goes on, over one or two
                   columns, its type down to 80 % where that saves a sheet.
  --no-chord-boxes Leaves out the box of chord diagrams under each song&apos;s
                   title. The diagrams, their tuning and the chord names
                   follow the viewer&apos;s settings.
  --chord &lt;name&gt; [--tuning &lt;tuning&gt;] [--capo &lt;fret&gt;]
                   Prints the ways to finger the chord &lt;name&gt; on a guitar, best
                   first, one a line: the frets from the lowest string, x for a
                   string not played, counted from the capo. The first line,
                   starting with #, names the tuning and the capo&apos;s shape.
                   &lt;tuning&gt;: Standard (the default), &quot;Drop D&quot;, DADGAD,
                   &quot;Open G&quot;, &quot;Open D&quot;, &quot;Half-step down&quot;, or the open
                   strings&apos; notes from the lowest (&quot;C G C F A D&quot;).
                   &lt;fret&gt;: 0 (no capo) to 11. The chord is the one that sounds.
  -h, --help       Shows this help.
  -v, --version    Shows the version.
</translation>
    </message>
</context>
<context>
    <name>ErrorReporter</name>
    <message>
        <source>cannot write the log %1 (%2); keeping its lines until it can be written</source>
        <translation>cannot write the log %1 (%2); keeping its lines until it can be written</translation>
    </message>
    <message numerus="yes">
        <source>the log %1 could not be written (%2): its last %Ln lines are missing from it and were shown here only</source>
        <translation>
            <numerusform>the log %1 could not be written (%2): its last %Ln lines are missing from it and were shown here only</numerusform>
            <numerusform>the log %1 could not be written (%2): its last %Ln lines are missing from it and were shown here only</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryFiles</name>
    <message>
        <source>line %1: a song line is &quot;song: &lt;id&gt; &lt;key shift&gt; [capo &lt;fret&gt;]&quot;</source>
        <translation>line %1: a song line is &quot;song: &lt;id&gt; &lt;key shift&gt; [capo &lt;fret&gt;]&quot;</translation>
    </message>
    <message>
        <source>line %1: &quot;%2&quot; is no line of a set</source>
        <translation>line %1: &quot;%2&quot; is no line of a set</translation>
    </message>
    <message>
        <source>no &quot;name:&quot; line</source>
        <translation>no &quot;name:&quot; line</translation>
    </message>
</context>
<context>
    <name>LibraryFolder</name>
    <message>
        <source>no song in it</source>
        <translation>no song in it</translation>
    </message>
    <message>
        <source>longer than %1 characters</source>
        <translation>longer than %1 characters</translation>
    </message>
    <message>
        <source>not stored</source>
        <translation>not stored</translation>
    </message>
    <message>
        <source>ライブラリフォルダーにデータベースを置くことはできません（同期で壊れます）。別のフォルダーを選んでください。</source>
        <translation>The database cannot be kept in the library folder (syncing would damage it). Choose another folder.</translation>
    </message>
    <message>
        <source>ライブラリフォルダーが戻りました。同期を続けます。</source>
        <translation>The library folder is back. Syncing goes on.</translation>
    </message>
    <message>
        <source>ライブラリフォルダー %1 が見つかりません。同期を止めています。ライブラリの曲は消していません。</source>
        <translation>The library folder %1 cannot be found. Syncing is paused. No songs of the library were deleted.</translation>
    </message>
    <message>
        <source>ライブラリフォルダーに書き込めません: %1</source>
        <translation>Cannot write to the library folder: %1</translation>
    </message>
    <message>
        <source>ライブラリフォルダーに書き込めません。</source>
        <translation>Cannot write to the library folder.</translation>
    </message>
    <message>
        <source>%1 を読めませんでした（%2）。読み飛ばしました。</source>
        <translation>Could not read %1 (%2). Skipped it.</translation>
    </message>
    <message>
        <source>「%1」はライブラリフォルダーで削除されましたが、ここで変更されていたため残しました。</source>
        <translation>“%1” was deleted in the library folder but had been changed here, so it was kept.</translation>
    </message>
    <message>
        <source>セット「%1」はライブラリフォルダーで削除されましたが、ここで変更されていたため残しました。</source>
        <translation>The set “%1” was deleted in the library folder but had been changed here, so it was kept.</translation>
    </message>
    <message>
        <source>ライブラリフォルダーを取り込みました: %1、%2。</source>
        <translation>Library folder taken in: %1, %2.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲を追加</source>
        <translation>
            <numerusform>%Ln song added</numerusform>
            <numerusform>%Ln songs added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲はすでにあります</source>
        <translation>
            <numerusform>%Ln song already there</numerusform>
            <numerusform>%Ln songs already there</numerusform>
        </translation>
    </message>
    <message>
        <source>ライブラリフォルダーを取り込みました: %1。</source>
        <translation>Library folder taken in: %1.</translation>
    </message>
    <message>
        <source>ライブラリフォルダーに書き込めませんでした: %1</source>
        <translation>Could not write to the library folder: %1</translation>
    </message>
    <message>
        <source>もう一方を残せませんでした: %1</source>
        <translation>Could not keep the other version: %1</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <comment>a file and why it was not written</comment>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>OpenLyrics</name>
    <message>
        <source>OpenLyrics の XML として読めません（%1行目: %2）</source>
        <translation>Cannot be read as OpenLyrics XML (line %1: %2).</translation>
    </message>
</context>
<context>
    <name>OpenSongReader</name>
    <message>
        <source>OpenSong の XML として読めません（%1行目: %2）</source>
        <translation>Cannot be read as OpenSong XML (line %1: %2).</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>フォルダー、パイプ、デバイスなどの通常のファイルではありません</source>
        <translation>not a regular file (a folder, a pipe, a device or the like)</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>ファイルまたはフォルダがありません</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>アクセスが許されていません</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>読み取り専用のディスクです</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>パスの途中がフォルダではありません</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>名前が長すぎます</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>リンクをたどりきれません（循環しています）</source>
        <translation>too many links to follow (they go round in a loop)</translation>
    </message>
    <message>
        <source>同じ名前のものがすでにあります</source>
        <translation>something of that name is already there</translation>
    </message>
    <message>
        <source>ディスクの読み書きに失敗しました（ディスクの故障かもしれません）</source>
        <translation>the disk could not be read or written (it may be failing)</translation>
    </message>
    <message>
        <source>開いているファイルが多すぎます</source>
        <translation>too many files are open</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>使用中です</source>
        <translation>it is in use</translation>
    </message>
    <message>
        <source>別のディスクへは移せません</source>
        <translation>cannot be moved to another disk</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>出力先が閉じられました</source>
        <translation>the output was closed</translation>
    </message>
    <message>
        <source>原因不明のエラー</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>システムのエラー（番号 %1）</source>
        <translation>system error (number %1)</translation>
    </message>
    <message>
        <source>読み込みに失敗しました</source>
        <translation>reading failed</translation>
    </message>
    <message>
        <source>書き込みに失敗しました</source>
        <translation>writing failed</translation>
    </message>
    <message>
        <source>ディスクの空き容量かメモリが足りません</source>
        <translation>the disk is full or memory has run out</translation>
    </message>
    <message>
        <source>開けません</source>
        <translation>cannot be opened</translation>
    </message>
    <message>
        <source>書き出せませんでした: %1（%2）</source>
        <translation>Could not write %1 (%2)</translation>
    </message>
    <message>
        <source>書き込みが許されていません</source>
        <translation>writing is not allowed</translation>
    </message>
    <message>
        <source>シンボリックリンクには書き出しません</source>
        <translation>symbolic links are not written through</translation>
    </message>
    <message>
        <source>書き込みが許されていないファイルです</source>
        <translation>the file may not be written</translation>
    </message>
    <message>
        <source>読み取りが許されていません</source>
        <translation>reading is not allowed</translation>
    </message>
    <message>
        <source>%1 バイトあります。読み込めるのは %2 バイトまでです</source>
        <translation>it has %1 bytes; at most %2 bytes can be read</translation>
    </message>
    <message>
        <source>シンボリックリンクは読みません</source>
        <translation>symbolic links are not read</translation>
    </message>
</context>
<context>
    <name>SharedPage</name>
    <message>
        <source> (shapes in %1)</source>
        <translation> (shapes in %1)</translation>
    </message>
    <message>
        <source>%1: shapes in %2</source>
        <translation>%1: shapes in %2</translation>
    </message>
</context>
<context>
    <name>Sharing</name>
    <message>
        <source>共有を始められませんでした。ポート %1〜%2 が使われています。</source>
        <translation>Could not start sharing. Ports %1–%2 are in use.</translation>
    </message>
</context>
<context>
    <name>SheetDocument</name>
    <message>
        <source>ソングブック</source>
        <translation>Songbook</translation>
    </message>
</context>
<context>
    <name>SheetOutput</name>
    <message>
        <source>印刷できませんでした</source>
        <translation>Could not print</translation>
    </message>
</context>
<context>
    <name>SheetPainter</name>
    <message>
        <source>曲名</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>アーティスト</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>（アーティストなし）</source>
        <translation>(No artist)</translation>
    </message>
    <message>
        <source>yyyy/MM/dd</source>
        <comment>date format of a cover</comment>
        <translation>yyyy/MM/dd</translation>
    </message>
    <message>
        <source>キー %1</source>
        <translation>Key %1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲</source>
        <translation>
            <numerusform>%Ln song</numerusform>
            <numerusform>%Ln songs</numerusform>
        </translation>
    </message>
    <message>
        <source>目次</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>索引</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>PDF を書き出せませんでした: %1（%2）</source>
        <translation>Could not write the PDF %1 (%2)</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>キー: %1（推定）</source>
        <translation>Key: %1 (guessed)</translation>
    </message>
</context>
<context>
    <name>SongCsvTransfer</name>
    <message>
        <source>ID,曲名,アーティスト名,楽譜の４列になってません。</source>
        <translation>A row does not have the four columns ID, SONG NAME, ARTIST NAME, SCORE.</translation>
    </message>
    <message>
        <source>%1行目&#x3000;更新&#x3000;%2 - %3</source>
        <translation>Row %1  updated  %2 - %3</translation>
    </message>
    <message>
        <source>%1行目&#x3000;新規&#x3000;%2 - %3</source>
        <translation>Row %1  added  %2 - %3</translation>
    </message>
    <message>
        <source>原因不明のエラー</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>%1行目をデータベースに保存できなかったため、ここで中断しました。%1行目から後は読み込んでいません。（%2）</source>
        <translation>Row %1 could not be saved to the database, so the import stopped there. Nothing from row %1 on was imported. (%2)</translation>
    </message>
    <message>
        <source>%1 バイトを超えています。読み込めるのは 1 GB（%1 バイト）までです</source>
        <translation>larger than %1 bytes; at most 1 GB (%1 bytes) can be imported</translation>
    </message>
    <message>
        <source>ファイルを読み込めませんでした: %1（%2）。何も読み込んでいません。</source>
        <translation>Could not read the file %1 (%2). Nothing was imported.</translation>
    </message>
    <message>
        <source>ファイルが UTF-8 ではありません（%1行目、先頭から %2 バイト目）。表計算ソフトが Shift_JIS で保存した CSV かもしれません。UTF-8 の CSV として保存し直してから読み込んでください。何も読み込んでいません。</source>
        <translation>The file is not UTF-8 (line %1, byte %2 from the start). It may be a CSV that a spreadsheet saved as Shift_JIS. Save it again as UTF-8 CSV, then import it. Nothing was imported.</translation>
    </message>
    <message>
        <source>ファイルが空です。何も読み込んでいません。</source>
        <translation>The file is empty. Nothing was imported.</translation>
    </message>
    <message>
        <source>中止しました。何も読み込んでいません。</source>
        <translation>Cancelled. Nothing was imported.</translation>
    </message>
    <message>
        <source>中止しました。%1行目までの曲は保存されています。%2行目から後は読み込んでいません。</source>
        <translation>Cancelled. The songs up to row %1 are saved. Nothing from row %2 on was imported.</translation>
    </message>
    <message>
        <source>%1行目の楽譜が長すぎます（%2 文字、上限 %3 文字）。ここで中断しました。%1行目から後は読み込んでいません。</source>
        <translation>The score in row %1 is too long (%2 characters; the limit is %3). The import stopped there. Nothing from row %1 on was imported.</translation>
    </message>
    <message>
        <source>%1行目の二重引用符（&quot;）が閉じていないため、ファイルの終わりまでが一つの欄になっています。%1行目から後は読み込んでいません。</source>
        <translation>A double quote (&quot;) in row %1 is never closed, so the rest of the file became one field. Nothing from row %1 on was imported.</translation>
    </message>
    <message>
        <source>見出しの行のほかに曲の行がありません。何も読み込んでいません。</source>
        <translation>There are no song rows after the header row. Nothing was imported.</translation>
    </message>
    <message numerus="yes">
        <source>%1行目は%Ln列です。ID,曲名,アーティスト名,楽譜の４列ではないため、ここで中断しました。%1行目から後は読み込んでいません。</source>
        <translation>
            <numerusform>Row %1 has %Ln column, not the four columns ID, SONG NAME, ARTIST NAME, SCORE, so the import stopped there. Nothing from row %1 on was imported.</numerusform>
            <numerusform>Row %1 has %Ln columns, not the four columns ID, SONG NAME, ARTIST NAME, SCORE, so the import stopped there. Nothing from row %1 on was imported.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SongFileTransfer</name>
    <message>
        <source>データベースに保存できませんでした。</source>
        <translation>Could not save to the database.</translation>
    </message>
    <message>
        <source>「%1」は楽譜が長すぎます（%2 文字。1 曲 %3 文字まで）。この曲は読み込んでいません。</source>
        <translation>The score of “%1” is too long (%2 characters; a song may have %3). This song was not imported.</translation>
    </message>
    <message>
        <source>%1 として読みました。</source>
        <translation>Read as %1.</translation>
    </message>
    <message>
        <source>追加&#x3000;%1 - %2</source>
        <translation>Added  %1 - %2</translation>
    </message>
    <message>
        <source>更新&#x3000;%1 - %2</source>
        <translation>Updated  %1 - %2</translation>
    </message>
    <message>
        <source>登録済み&#x3000;%1 - %2</source>
        <translation>Already stored  %1 - %2</translation>
    </message>
    <message>
        <source>保留（同じ曲名とアーティスト名の曲があります）&#x3000;%1 - %2</source>
        <translation>Held back (a song with the same title and artist exists)  %1 - %2</translation>
    </message>
    <message>
        <source>曲がありません。</source>
        <translation>No songs.</translation>
    </message>
    <message>
        <source>読み込まなかったもの: %1</source>
        <translation>Not imported: %1</translation>
    </message>
    <message>
        <source>このファイルの曲は追加していません。</source>
        <translation> The songs of this file were not added.</translation>
    </message>
    <message>
        <source>ファイルを読み込めませんでした（%1）。</source>
        <translation>Could not read the file (%1).</translation>
    </message>
    <message>
        <source>ファイルが空です。何も読み込んでいません。</source>
        <translation>The file is empty. Nothing was imported.</translation>
    </message>
    <message>
        <source>何も読み込んでいません。</source>
        <translation> Nothing was imported.</translation>
    </message>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>File not found.</translation>
    </message>
    <message>
        <source>読み込める曲のファイルがありません。</source>
        <translation>There are no song files to import.</translation>
    </message>
    <message>
        <source>フォルダを読めません（読み取りが許されていません）。</source>
        <translation>Cannot read the folder (reading is not allowed).</translation>
    </message>
    <message>
        <source>リンク先がありません。</source>
        <translation>The link points to nothing.</translation>
    </message>
    <message>
        <source>フォルダの外を指すリンクです。読み込んでいません。</source>
        <translation>The link points outside the folder. Not imported.</translation>
    </message>
    <message>
        <source>フォルダが深すぎます（%1 階層まで読みます）。</source>
        <translation>The folder is nested too deep (%1 levels are read).</translation>
    </message>
    <message>
        <source>%1。</source>
        <comment>a reason as a sentence</comment>
        <translation>%1.</translation>
    </message>
    <message>
        <source>曲のファイルではありません。</source>
        <translation>Not a song file.</translation>
    </message>
    <message>
        <source>同じファイルを別の名前で読みました。</source>
        <translation>The same file was read under another name.</translation>
    </message>
    <message>
        <source>%1、%2</source>
        <comment>songs added, files not read</comment>
        <translation>%1, %2</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲を追加</source>
        <translation>
            <numerusform>%Ln song added</numerusform>
            <numerusform>%Ln songs added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln ファイルは読み込んでいません</source>
        <translation>
            <numerusform>%Ln file not imported</numerusform>
            <numerusform>%Ln files not imported</numerusform>
        </translation>
    </message>
    <message>
        <source>この形式では書き出せません: %1</source>
        <translation>Cannot export in this format: %1</translation>
    </message>
    <message>
        <source>フォルダを作れませんでした: %1</source>
        <translation>Could not create the folder: %1</translation>
    </message>
    <message>
        <source>同じフォルダを別の名前で読みました。</source>
        <translation>The same folder was read under another name.</translation>
    </message>
</context>
<context>
    <name>SongFormats</name>
    <message>
        <source>曲のファイル (%1)</source>
        <translation>Song files (%1)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Chord and tab site text</source>
        <translation>Chord and tab site text</translation>
    </message>
    <message>
        <source>Chords over words</source>
        <translation>Chords over words</translation>
    </message>
</context>
<context>
    <name>StorageMessages</name>
    <message>
        <source>このデータベースは新しいバージョンで作成されています。変更しないよう読み取り専用で開きました。</source>
        <translation>This database was made by a newer version. It was opened read-only so that it stays unchanged.</translation>
    </message>
    <message>
        <source>データベースのフォルダまたはファイルに書き込めないため、読み取り専用で開きました。</source>
        <translation>The database&apos;s folder or file cannot be written, so it was opened read-only.</translation>
    </message>
    <message>
        <source>データベースを開けませんでした。ファイルはそのまま残しています。</source>
        <translation>Could not open the database. The file was left as it is.</translation>
    </message>
    <message>
        <source>データベースが読み取り専用のため、保存できませんでした。</source>
        <translation>Could not save: the database is read-only.</translation>
    </message>
    <message>
        <source>保存できませんでした。変更は取り消されました。</source>
        <translation>Could not save. The changes were undone.</translation>
    </message>
    <message>
        <source>データベースが他のプログラムで使用中のため、保存できませんでした。</source>
        <translation>Could not save: another program is using the database.</translation>
    </message>
    <message>
        <source>データベースが他のプログラムで使用中のため、読み込めませんでした。</source>
        <translation>Could not read: another program is using the database.</translation>
    </message>
    <message>
        <source>保存できませんでした。</source>
        <translation>Could not save.</translation>
    </message>
    <message>
        <source>データを読み込めませんでした。</source>
        <translation>Could not read the data.</translation>
    </message>
    <message>
        <source>データベースが他のプログラムで使用中です</source>
        <translation>another program is using the database</translation>
    </message>
    <message>
        <source>データベースに書き込めません</source>
        <translation>the database cannot be written</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>データベースのファイルを読み書きできません</source>
        <translation>the database file cannot be read or written</translation>
    </message>
    <message>
        <source>データベースのファイルが壊れています</source>
        <translation>the database file is damaged</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>データベースのファイルを開けません</source>
        <translation>the database file cannot be opened</translation>
    </message>
    <message>
        <source>データベースの決まりに合わないデータです</source>
        <translation>the data breaks a rule of the database</translation>
    </message>
    <message>
        <source>データベースのエラー（コード %1）</source>
        <translation>database error (code %1)</translation>
    </message>
    <message>
        <source>原因不明のエラー</source>
        <translation>unknown error</translation>
    </message>
</context>
<context>
    <name>TextDecoding</name>
    <message>
        <source>何も読み込んでいません。</source>
        <translation> Nothing was imported.</translation>
    </message>
    <message>
        <source>テキストファイルではありません（%1行目に NUL 文字があります）。</source>
        <translation>Not a text file (line %1 has a NUL character).</translation>
    </message>
    <message>
        <source>%1 として正しくないバイトがあります（%2行目、先頭から %3 バイト目）。</source>
        <translation>There is a byte that is not valid %1 (line %2, byte %3 from the start).</translation>
    </message>
    <message>
        <source>文字コードがわかりません。UTF-8、UTF-16、UTF-32、Shift_JIS、EUC-JP、Windows-1252、ISO-8859-1、ISO-8859-15 のどれでもありません。UTF-8 で保存し直してから読み込んでください。</source>
        <translation>The text encoding is unknown: it is none of UTF-8, UTF-16, UTF-32, Shift_JIS, EUC-JP, Windows-1252, ISO-8859-1 and ISO-8859-15. Save the file again as UTF-8, then import it.</translation>
    </message>
</context>
</TS>
