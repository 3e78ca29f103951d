<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en_US">
<context>
    <name>ChordPro</name>
    <message>
        <source># の行 ×%1</source>
        <translation># の行 ×%1</translation>
    </message>
    <message>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>、</translation>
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
        <translation>（verlume --help を見てください）</translation>
    </message>
    <message>
        <source>データベースを読み込めませんでした。</source>
        <translation>データベースを読み込めませんでした。</translation>
    </message>
    <message>
        <source>%1 何も書き出していません。</source>
        <translation>%1 何も書き出していません。</translation>
    </message>
    <message>
        <source>Qt&apos;s SQLite driver (QSQLITE) is not installed.</source>
        <translation>Qt の SQLite ドライバー（QSQLITE）が入っていません。</translation>
    </message>
    <message>
        <source>「%1」というプレイリストはありません。</source>
        <translation>「%1」というプレイリストはありません。</translation>
    </message>
    <message>
        <source>名前にそれを含むプレイリスト:
  %1</source>
        <translation>名前にそれを含むプレイリスト:
  %1</translation>
    </message>
    <message>
        <source>「%1」という曲はありません。</source>
        <translation>「%1」という曲はありません。</translation>
    </message>
    <message>
        <source>名前にそれを含む曲:
  %1</source>
        <translation>名前にそれを含む曲:
  %1</translation>
    </message>
    <message numerus="yes">
        <source>「%1」というプレイリストが %Ln つあります。id で一つを選んでください:
  %2</source>
        <translation>
            <numerusform>「%1」というプレイリストが %Ln つあります。id で一つを選んでください:
  %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>「%1」という曲が %Ln つあります。id で一つを選んでください:
  %2</source>
        <translation>
            <numerusform>「%1」という曲が %Ln つあります。id で一つを選んでください:
  %2</numerusform>
        </translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <comment>a name and what tells it apart</comment>
        <translation>%1（%2）</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲</source>
        <translation>
            <numerusform>%Ln 曲</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲、1 曲目「%1」</source>
        <translation>
            <numerusform>%Ln 曲、1 曲目「%1」</numerusform>
        </translation>
    </message>
    <message>
        <source>id「%1」のプレイリストはありません。</source>
        <translation>id「%1」のプレイリストはありません。</translation>
    </message>
    <message>
        <source>id「%1」の曲はありません。</source>
        <translation>id「%1」の曲はありません。</translation>
    </message>
    <message>
        <source>「%1」は読めませんでした。</source>
        <translation>「%1」は読めませんでした。</translation>
    </message>
    <message>
        <source>unknown tuning: %1 (one of %2, or the open strings&apos; notes from the lowest, such as DADGAD)</source>
        <translation>知らないチューニングです: %1（%2 のどれか、または DADGAD のように低い弦から順の開放弦の音を指定してください）</translation>
    </message>
    <message>
        <source>the capo is a fret from 0 to 11, not %1</source>
        <translation>カポは 0 から 11 のフレットで指定してください（%1 は使えません）</translation>
    </message>
    <message>
        <source>, capo %1: the %2 shape</source>
        <translation>、カポ %1: %2 のフォーム</translation>
    </message>
    <message>
        <source>: no chord, nothing to fret</source>
        <translation>: コードなし、押さえるものはありません</translation>
    </message>
    <message>
        <source>not a chord name the diagrams can read: %1</source>
        <translation>ダイアグラムで読めるコード名ではありません: %1</translation>
    </message>
    <message>
        <source>no playable voicing of %1 in this tuning and capo</source>
        <translation>このチューニングとカポでは %1 の押さえ方が見つかりません</translation>
    </message>
    <message>
        <source>予期しないエラーで中断しました。</source>
        <translation>予期しないエラーで中断しました。</translation>
    </message>
    <message>
        <source>Verlume keeps guitar chord sheets.
Without options, it opens its window, which needs a display.
With --export or --import, it copies the song collection to or from a CSV file
without a window, exactly as the IMPORT／EXPORT screen does.
</source>
        <translation>Verlume はギターのコード譜をためておくプログラムです。
オプションを付けずに起動するとウィンドウを開きます（ディスプレイが必要です）。
--export や --import を付けると、ウィンドウを開かずに曲をまとめて CSV ファイルへ
書き出し、または CSV ファイルから読み込みます。IMPORT／EXPORT 画面と同じ動きです。
</translation>
    </message>
    <message>
        <source>the window needs a display, and none is set (DISPLAY or WAYLAND_DISPLAY); without one, use the command line: verlume --export FILE, verlume --import FILE (see verlume --help).</source>
        <translation>ウィンドウにはディスプレイが必要ですが、設定されていません（DISPLAY または WAYLAND_DISPLAY）。ディスプレイなしではコマンドラインを使ってください: verlume --export ファイル、verlume --import ファイル（verlume --help を見てください）。</translation>
    </message>
    <message>
        <source>--tuning and --capo go with --chord &lt;name&gt;</source>
        <translation>--tuning と --capo は --chord &lt;コード名&gt; と一緒に使います</translation>
    </message>
    <message>
        <source>give one chord, one tuning and one capo only</source>
        <translation>コード、チューニング、カポはそれぞれ 1 つだけ指定してください</translation>
    </message>
    <message>
        <source>--chord goes alone with --tuning and --capo</source>
        <translation>--chord と一緒に使えるのは --tuning と --capo だけです</translation>
    </message>
    <message>
        <source>give one file and one name only</source>
        <translation>ファイルと名前はそれぞれ 1 つだけ指定してください</translation>
    </message>
    <message>
        <source>--export-chordpro with --playlist goes alone with its name</source>
        <translation>--playlist を付けた --export-chordpro は、その名前のほかに何も付けずに使います</translation>
    </message>
    <message>
        <source>--playlist, --song, --songbook and the paper options go with --pdf &lt;file&gt;</source>
        <translation>--playlist、--song、--songbook と用紙のオプションは --pdf &lt;ファイル&gt; と一緒に使います</translation>
    </message>
    <message>
        <source>give --pdf one of --playlist &lt;name&gt;, --playlist-id &lt;id&gt;, --song &lt;name&gt;, --song-id &lt;id&gt;, or --songbook</source>
        <translation>--pdf には --playlist &lt;名前&gt;、--playlist-id &lt;id&gt;、--song &lt;名前&gt;、--song-id &lt;id&gt;、--songbook のどれか 1 つを付けてください</translation>
    </message>
    <message>
        <source>--songbook goes with a playlist or with every song</source>
        <translation>--songbook はプレイリストか、すべての曲に使います</translation>
    </message>
    <message>
        <source>--right-hand goes with --songbook</source>
        <translation>--right-hand は --songbook と一緒に使います</translation>
    </message>
    <message>
        <source>--type is small, normal or large</source>
        <translation>--type は small、normal、large のどれかです</translation>
    </message>
    <message>
        <source>--pdf goes alone with its name</source>
        <translation>--pdf はその名前のほかに何も付けずに使います</translation>
    </message>
    <message>
        <source>unexpected argument: %1</source>
        <translation>思いがけない引数です: %1</translation>
    </message>
    <message>
        <source>give either --export or --import, not both</source>
        <translation>--export と --import はどちらか一方だけ指定してください</translation>
    </message>
    <message>
        <source>nothing to do</source>
        <translation>何をするかが指定されていません</translation>
    </message>
    <message>
        <source>give one file only</source>
        <translation>ファイルは 1 つだけ指定してください</translation>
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
        <translation>終了ステータス:
  0  ファイルのすべての行を反映した、すべての曲のファイルを読み込んだ（または
     すでにあった）、または書き出しが終わった。
  1  失敗で止まった: 読み書きできないファイル、データベース、ディスクの空き不足、
     オプションの誤り。
  2  ファイルは読めたが、中身のためにすべての行は反映できなかった: 欄がちょうど
     4 つでない行、閉じていない引用符、曲の行がまったくない。または曲のファイルが
     空、大きすぎる、テキストでない、読めない文字コード。
     メッセージにその行やファイルを書きます。--chord では、コード名として読めない
     名前、または押さえ方が見つからないコード。
</translation>
    </message>
    <message>
        <source>データベースのエラーで中断しました（%1）。</source>
        <translation>データベースのエラーで中断しました（%1）。</translation>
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
        <translation>使い方: verlume [--export &lt;ファイル&gt; | --import &lt;ファイル&gt; [&lt;ファイル&gt;...] |
                 --export-chordpro &lt;フォルダ&gt; | --export-openlyrics &lt;フォルダ&gt; |
                 --export-chordpro &lt;ファイル&gt; --playlist &lt;名前&gt; |
                 --pdf &lt;ファイル&gt; (--playlist &lt;名前&gt; | --playlist-id &lt;id&gt; |
                                   --song &lt;名前&gt; | --song-id &lt;id&gt;) [--songbook]
                                   [--type small|normal|large] [--fit]
                                   [--right-hand] [--no-chord-boxes] |
                 --pdf &lt;ファイル&gt; --songbook |
                 --chord &lt;コード名&gt; [--tuning &lt;チューニング&gt;] [--capo &lt;フレット&gt;]]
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
        <translation>オプション:
  --export &lt;ファイル&gt;
                   すべての曲を CSV（UTF-8、行の区切りは CR LF）で &lt;ファイル&gt; に
                   書き出します。すでにある通常のファイルは置き換え、それ以外
                   （フォルダ、パイプ、デバイス）には書き出しません。
                   &lt;ファイル&gt; に - を指定すると、CSV を標準出力に出します。
  --import &lt;ファイル&gt;
                   CSV ファイル &lt;ファイル&gt; の曲を 1 行ずつ更新または追加します。
                   読み込めるのは 1 GB までの通常のファイルです。
                   結果は標準出力に、読み込みが止まった理由は標準エラー出力の
                   最後の行に出ます。
                   &lt;ファイル&gt; の後にファイルやフォルダを続けることもできます。
                   ほかのプログラムの曲のファイル（%1）
                   は、ファイルごとに新しい曲として一覧の先頭に追加します。
                   フォルダはその中のフォルダまで読みます。すでにある曲（曲名、
                   アーティスト名、楽譜が同じもの）は追加しません。このプログラム
                   が書き出したファイルは、その曲を更新します。ファイルごとに
                   保存した時点で結果を出し、最後にまとめを 1 行出します。
  --export-chordpro &lt;フォルダ&gt;
                   すべての曲を 1 曲 1 ファイルの ChordPro（.cho）で &lt;フォルダ&gt; に
                   書き出します。同じ名前のファイルは置き換えます。
  --export-openlyrics &lt;フォルダ&gt;
                   同じく 1 曲 1 ファイルの OpenLyrics（.xml）で書き出します。
                   OpenLP などの礼拝向けソフトで読めます。
  --export-chordpro &lt;ファイル&gt; --playlist &lt;名前&gt;
                   &lt;名前&gt; のプレイリストを 1 つの ChordPro ファイルにして &lt;ファイル&gt;
                   に書き出します。どの曲もプレイリストでのキーで、{key} もその
                   キーにします。&lt;ファイル&gt; に - を指定すると標準出力に出します。
  --pdf &lt;ファイル&gt; --playlist &lt;名前&gt;
                   &lt;名前&gt; のプレイリストを PDF で &lt;ファイル&gt; に書き出します。曲の
                   一覧の表紙に続けて、どの曲もプレイリストでのキーで載せます。
  --pdf &lt;ファイル&gt; --song &lt;名前&gt;
                   &lt;名前&gt; の曲を PDF で &lt;ファイル&gt; に書き出します。
                   用紙は既定のプリンターのもの、なければ A4（インチを使う地域
                   では Letter）です。名前に合うプレイリストや曲がないとき、
                   または複数あるときは、見分け方と id を並べて終了ステータス 1
                   で終わります。&lt;ファイル&gt; に - を指定すると、PDF を標準出力に
                   出します。
  --playlist-id &lt;id&gt;, --song-id &lt;id&gt;
                   その一覧に出る id でプレイリストや曲を選びます。
  --songbook       ソングブックにします: 扉、目次、曲ごとに新しいページ、曲名と
                   アーティストの索引、しおりとリンク付き。--playlist がなければ
                   すべての曲で作ります。
  --right-hand     ソングブックで、どの曲も奇数ページから始めます（両面印刷用）。
  --type small|normal|large
                   文字の大きさ: 10、12（既定）、14 ポイント。
  --fit            どの曲もできるだけ少ない枚数に、1 段か 2 段で収めます。
                   1 枚減らせるときは文字を 80 % まで小さくします。
  --no-chord-boxes どの曲も、曲名の下のコードダイアグラムの枠を省きます。
                   ダイアグラム、そのチューニング、コード名はビューアーの設定に
                   従います。
  --chord &lt;コード名&gt; [--tuning &lt;チューニング&gt;] [--capo &lt;フレット&gt;]
                   コード &lt;コード名&gt; のギターでの押さえ方を、よいものから 1 行に
                   1 つずつ出します: 低い弦から順のフレット、弾かない弦は x、
                   フレットはカポから数えます。# で始まる最初の行に、チューニング
                   とカポで押さえるフォームを書きます。
                   &lt;チューニング&gt;: Standard（既定）、&quot;Drop D&quot;、DADGAD、
                   &quot;Open G&quot;、&quot;Open D&quot;、&quot;Half-step down&quot;、または低い弦から
                   順の開放弦の音（&quot;C G C F A D&quot;）。
                   &lt;フレット&gt;: 0（カポなし）から 11。コードは実際に鳴る音で
                   指定します。
  -h, --help       このヘルプを出します。
  -v, --version    バージョンを出します。
</translation>
    </message>
</context>
<context>
    <name>ErrorReporter</name>
    <message>
        <source>cannot write the log %1 (%2); keeping its lines until it can be written</source>
        <translation>ログ %1 に書き込めません（%2）。書き込めるようになるまで内容を取っておきます</translation>
    </message>
    <message numerus="yes">
        <source>the log %1 could not be written (%2): its last %Ln lines are missing from it and were shown here only</source>
        <translation>
            <numerusform>ログ %1 に書き込めませんでした（%2）。最後の %Ln 行はログになく、ここに出しただけです</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryFiles</name>
    <message>
        <source>line %1: a song line is &quot;song: &lt;id&gt; &lt;key shift&gt; [capo &lt;fret&gt;]&quot;</source>
        <translation>%1行目: 曲の行は &quot;song: &lt;id&gt; &lt;キーの移動&gt; [capo &lt;フレット&gt;]&quot; です</translation>
    </message>
    <message>
        <source>line %1: &quot;%2&quot; is no line of a set</source>
        <translation>%1行目: &quot;%2&quot; はセットの行ではありません</translation>
    </message>
    <message>
        <source>no &quot;name:&quot; line</source>
        <translation>&quot;name:&quot; の行がありません</translation>
    </message>
</context>
<context>
    <name>LibraryFolder</name>
    <message>
        <source>no song in it</source>
        <translation>曲が入っていません</translation>
    </message>
    <message>
        <source>longer than %1 characters</source>
        <translation>%1 文字を超えています</translation>
    </message>
    <message>
        <source>not stored</source>
        <translation>保存できませんでした</translation>
    </message>
    <message>
        <source>ライブラリフォルダーにデータベースを置くことはできません（同期で壊れます）。別のフォルダーを選んでください。</source>
        <translation>ライブラリフォルダーにデータベースを置くことはできません（同期で壊れます）。別のフォルダーを選んでください。</translation>
    </message>
    <message>
        <source>ライブラリフォルダーが戻りました。同期を続けます。</source>
        <translation>ライブラリフォルダーが戻りました。同期を続けます。</translation>
    </message>
    <message>
        <source>ライブラリフォルダー %1 が見つかりません。同期を止めています。ライブラリの曲は消していません。</source>
        <translation>ライブラリフォルダー %1 が見つかりません。同期を止めています。ライブラリの曲は消していません。</translation>
    </message>
    <message>
        <source>ライブラリフォルダーに書き込めません: %1</source>
        <translation>ライブラリフォルダーに書き込めません: %1</translation>
    </message>
    <message>
        <source>ライブラリフォルダーに書き込めません。</source>
        <translation>ライブラリフォルダーに書き込めません。</translation>
    </message>
    <message>
        <source>%1 を読めませんでした（%2）。読み飛ばしました。</source>
        <translation>%1 を読めませんでした（%2）。読み飛ばしました。</translation>
    </message>
    <message>
        <source>「%1」はライブラリフォルダーで削除されましたが、ここで変更されていたため残しました。</source>
        <translation>「%1」はライブラリフォルダーで削除されましたが、ここで変更されていたため残しました。</translation>
    </message>
    <message>
        <source>セット「%1」はライブラリフォルダーで削除されましたが、ここで変更されていたため残しました。</source>
        <translation>セット「%1」はライブラリフォルダーで削除されましたが、ここで変更されていたため残しました。</translation>
    </message>
    <message>
        <source>ライブラリフォルダーを取り込みました: %1、%2。</source>
        <translation>ライブラリフォルダーを取り込みました: %1、%2。</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲を追加</source>
        <translation>
            <numerusform>%Ln 曲を追加</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲はすでにあります</source>
        <translation>
            <numerusform>%Ln 曲はすでにあります</numerusform>
        </translation>
    </message>
    <message>
        <source>ライブラリフォルダーを取り込みました: %1。</source>
        <translation>ライブラリフォルダーを取り込みました: %1。</translation>
    </message>
    <message>
        <source>ライブラリフォルダーに書き込めませんでした: %1</source>
        <translation>ライブラリフォルダーに書き込めませんでした: %1</translation>
    </message>
    <message>
        <source>もう一方を残せませんでした: %1</source>
        <translation>もう一方を残せませんでした: %1</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <comment>a file and why it was not written</comment>
        <translation>%1（%2）</translation>
    </message>
</context>
<context>
    <name>OpenLyrics</name>
    <message>
        <source>OpenLyrics の XML として読めません（%1行目: %2）</source>
        <translation>OpenLyrics の XML として読めません（%1行目: %2）</translation>
    </message>
</context>
<context>
    <name>OpenSongReader</name>
    <message>
        <source>OpenSong の XML として読めません（%1行目: %2）</source>
        <translation>OpenSong の XML として読めません（%1行目: %2）</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>フォルダー、パイプ、デバイスなどの通常のファイルではありません</source>
        <translation>フォルダー、パイプ、デバイスなどの通常のファイルではありません</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません</source>
        <translation>ディスクの空き容量が足りません</translation>
    </message>
    <message>
        <source>ファイルまたはフォルダがありません</source>
        <translation>ファイルまたはフォルダがありません</translation>
    </message>
    <message>
        <source>アクセスが許されていません</source>
        <translation>アクセスが許されていません</translation>
    </message>
    <message>
        <source>読み取り専用のディスクです</source>
        <translation>読み取り専用のディスクです</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>フォルダです</translation>
    </message>
    <message>
        <source>パスの途中がフォルダではありません</source>
        <translation>パスの途中がフォルダではありません</translation>
    </message>
    <message>
        <source>名前が長すぎます</source>
        <translation>名前が長すぎます</translation>
    </message>
    <message>
        <source>リンクをたどりきれません（循環しています）</source>
        <translation>リンクをたどりきれません（循環しています）</translation>
    </message>
    <message>
        <source>同じ名前のものがすでにあります</source>
        <translation>同じ名前のものがすでにあります</translation>
    </message>
    <message>
        <source>ディスクの読み書きに失敗しました（ディスクの故障かもしれません）</source>
        <translation>ディスクの読み書きに失敗しました（ディスクの故障かもしれません）</translation>
    </message>
    <message>
        <source>開いているファイルが多すぎます</source>
        <translation>開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>使用中です</source>
        <translation>使用中です</translation>
    </message>
    <message>
        <source>別のディスクへは移せません</source>
        <translation>別のディスクへは移せません</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>メモリが足りません</translation>
    </message>
    <message>
        <source>出力先が閉じられました</source>
        <translation>出力先が閉じられました</translation>
    </message>
    <message>
        <source>原因不明のエラー</source>
        <translation>原因不明のエラー</translation>
    </message>
    <message>
        <source>システムのエラー（番号 %1）</source>
        <translation>システムのエラー（番号 %1）</translation>
    </message>
    <message>
        <source>読み込みに失敗しました</source>
        <translation>読み込みに失敗しました</translation>
    </message>
    <message>
        <source>書き込みに失敗しました</source>
        <translation>書き込みに失敗しました</translation>
    </message>
    <message>
        <source>ディスクの空き容量かメモリが足りません</source>
        <translation>ディスクの空き容量かメモリが足りません</translation>
    </message>
    <message>
        <source>開けません</source>
        <translation>開けません</translation>
    </message>
    <message>
        <source>書き出せませんでした: %1（%2）</source>
        <translation>書き出せませんでした: %1（%2）</translation>
    </message>
    <message>
        <source>書き込みが許されていません</source>
        <translation>書き込みが許されていません</translation>
    </message>
    <message>
        <source>シンボリックリンクには書き出しません</source>
        <translation>シンボリックリンクには書き出しません</translation>
    </message>
    <message>
        <source>書き込みが許されていないファイルです</source>
        <translation>書き込みが許されていないファイルです</translation>
    </message>
    <message>
        <source>読み取りが許されていません</source>
        <translation>読み取りが許されていません</translation>
    </message>
    <message>
        <source>%1 バイトあります。読み込めるのは %2 バイトまでです</source>
        <translation>%1 バイトあります。読み込めるのは %2 バイトまでです</translation>
    </message>
    <message>
        <source>シンボリックリンクは読みません</source>
        <translation>シンボリックリンクは読みません</translation>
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
        <translation>共有を始められませんでした。ポート %1〜%2 が使われています。</translation>
    </message>
</context>
<context>
    <name>SheetDocument</name>
    <message>
        <source>ソングブック</source>
        <translation>ソングブック</translation>
    </message>
</context>
<context>
    <name>SheetOutput</name>
    <message>
        <source>印刷できませんでした</source>
        <translation>印刷できませんでした</translation>
    </message>
</context>
<context>
    <name>SheetPainter</name>
    <message>
        <source>曲名</source>
        <translation>曲名</translation>
    </message>
    <message>
        <source>アーティスト</source>
        <translation>アーティスト</translation>
    </message>
    <message>
        <source>（アーティストなし）</source>
        <translation>（アーティストなし）</translation>
    </message>
    <message>
        <source>yyyy/MM/dd</source>
        <comment>date format of a cover</comment>
        <translation>yyyy/MM/dd</translation>
    </message>
    <message>
        <source>キー %1</source>
        <translation>キー %1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲</source>
        <translation>
            <numerusform>%Ln 曲</numerusform>
        </translation>
    </message>
    <message>
        <source>目次</source>
        <translation>目次</translation>
    </message>
    <message>
        <source>索引</source>
        <translation>索引</translation>
    </message>
    <message>
        <source>PDF を書き出せませんでした: %1（%2）</source>
        <translation>PDF を書き出せませんでした: %1（%2）</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>フォルダです</translation>
    </message>
    <message>
        <source>キー: %1（推定）</source>
        <translation>キー: %1（推定）</translation>
    </message>
</context>
<context>
    <name>SongCsvTransfer</name>
    <message>
        <source>ID,曲名,アーティスト名,楽譜の４列になってません。</source>
        <translation>ID,曲名,アーティスト名,楽譜の４列になってません。</translation>
    </message>
    <message>
        <source>%1行目&#x3000;更新&#x3000;%2 - %3</source>
        <translation>%1行目&#x3000;更新&#x3000;%2 - %3</translation>
    </message>
    <message>
        <source>%1行目&#x3000;新規&#x3000;%2 - %3</source>
        <translation>%1行目&#x3000;新規&#x3000;%2 - %3</translation>
    </message>
    <message>
        <source>原因不明のエラー</source>
        <translation>原因不明のエラー</translation>
    </message>
    <message>
        <source>%1行目をデータベースに保存できなかったため、ここで中断しました。%1行目から後は読み込んでいません。（%2）</source>
        <translation>%1行目をデータベースに保存できなかったため、ここで中断しました。%1行目から後は読み込んでいません。（%2）</translation>
    </message>
    <message>
        <source>%1 バイトを超えています。読み込めるのは 1 GB（%1 バイト）までです</source>
        <translation>%1 バイトを超えています。読み込めるのは 1 GB（%1 バイト）までです</translation>
    </message>
    <message>
        <source>ファイルを読み込めませんでした: %1（%2）。何も読み込んでいません。</source>
        <translation>ファイルを読み込めませんでした: %1（%2）。何も読み込んでいません。</translation>
    </message>
    <message>
        <source>ファイルが UTF-8 ではありません（%1行目、先頭から %2 バイト目）。表計算ソフトが Shift_JIS で保存した CSV かもしれません。UTF-8 の CSV として保存し直してから読み込んでください。何も読み込んでいません。</source>
        <translation>ファイルが UTF-8 ではありません（%1行目、先頭から %2 バイト目）。表計算ソフトが Shift_JIS で保存した CSV かもしれません。UTF-8 の CSV として保存し直してから読み込んでください。何も読み込んでいません。</translation>
    </message>
    <message>
        <source>ファイルが空です。何も読み込んでいません。</source>
        <translation>ファイルが空です。何も読み込んでいません。</translation>
    </message>
    <message>
        <source>中止しました。何も読み込んでいません。</source>
        <translation>中止しました。何も読み込んでいません。</translation>
    </message>
    <message>
        <source>中止しました。%1行目までの曲は保存されています。%2行目から後は読み込んでいません。</source>
        <translation>中止しました。%1行目までの曲は保存されています。%2行目から後は読み込んでいません。</translation>
    </message>
    <message>
        <source>%1行目の楽譜が長すぎます（%2 文字、上限 %3 文字）。ここで中断しました。%1行目から後は読み込んでいません。</source>
        <translation>%1行目の楽譜が長すぎます（%2 文字、上限 %3 文字）。ここで中断しました。%1行目から後は読み込んでいません。</translation>
    </message>
    <message>
        <source>%1行目の二重引用符（&quot;）が閉じていないため、ファイルの終わりまでが一つの欄になっています。%1行目から後は読み込んでいません。</source>
        <translation>%1行目の二重引用符（&quot;）が閉じていないため、ファイルの終わりまでが一つの欄になっています。%1行目から後は読み込んでいません。</translation>
    </message>
    <message>
        <source>見出しの行のほかに曲の行がありません。何も読み込んでいません。</source>
        <translation>見出しの行のほかに曲の行がありません。何も読み込んでいません。</translation>
    </message>
    <message numerus="yes">
        <source>%1行目は%Ln列です。ID,曲名,アーティスト名,楽譜の４列ではないため、ここで中断しました。%1行目から後は読み込んでいません。</source>
        <translation>
            <numerusform>%1行目は%Ln列です。ID,曲名,アーティスト名,楽譜の４列ではないため、ここで中断しました。%1行目から後は読み込んでいません。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SongFileTransfer</name>
    <message>
        <source>データベースに保存できませんでした。</source>
        <translation>データベースに保存できませんでした。</translation>
    </message>
    <message>
        <source>「%1」は楽譜が長すぎます（%2 文字。1 曲 %3 文字まで）。この曲は読み込んでいません。</source>
        <translation>「%1」は楽譜が長すぎます（%2 文字。1 曲 %3 文字まで）。この曲は読み込んでいません。</translation>
    </message>
    <message>
        <source>%1 として読みました。</source>
        <translation>%1 として読みました。</translation>
    </message>
    <message>
        <source>追加&#x3000;%1 - %2</source>
        <translation>追加&#x3000;%1 - %2</translation>
    </message>
    <message>
        <source>更新&#x3000;%1 - %2</source>
        <translation>更新&#x3000;%1 - %2</translation>
    </message>
    <message>
        <source>登録済み&#x3000;%1 - %2</source>
        <translation>登録済み&#x3000;%1 - %2</translation>
    </message>
    <message>
        <source>保留（同じ曲名とアーティスト名の曲があります）&#x3000;%1 - %2</source>
        <translation>保留（同じ曲名とアーティスト名の曲があります）&#x3000;%1 - %2</translation>
    </message>
    <message>
        <source>曲がありません。</source>
        <translation>曲がありません。</translation>
    </message>
    <message>
        <source>読み込まなかったもの: %1</source>
        <translation>読み込まなかったもの: %1</translation>
    </message>
    <message>
        <source>このファイルの曲は追加していません。</source>
        <translation>このファイルの曲は追加していません。</translation>
    </message>
    <message>
        <source>ファイルを読み込めませんでした（%1）。</source>
        <translation>ファイルを読み込めませんでした（%1）。</translation>
    </message>
    <message>
        <source>ファイルが空です。何も読み込んでいません。</source>
        <translation>ファイルが空です。何も読み込んでいません。</translation>
    </message>
    <message>
        <source>何も読み込んでいません。</source>
        <translation>何も読み込んでいません。</translation>
    </message>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>ファイルが見つかりません。</translation>
    </message>
    <message>
        <source>読み込める曲のファイルがありません。</source>
        <translation>読み込める曲のファイルがありません。</translation>
    </message>
    <message>
        <source>フォルダを読めません（読み取りが許されていません）。</source>
        <translation>フォルダを読めません（読み取りが許されていません）。</translation>
    </message>
    <message>
        <source>リンク先がありません。</source>
        <translation>リンク先がありません。</translation>
    </message>
    <message>
        <source>フォルダの外を指すリンクです。読み込んでいません。</source>
        <translation>フォルダの外を指すリンクです。読み込んでいません。</translation>
    </message>
    <message>
        <source>フォルダが深すぎます（%1 階層まで読みます）。</source>
        <translation>フォルダが深すぎます（%1 階層まで読みます）。</translation>
    </message>
    <message>
        <source>%1。</source>
        <comment>a reason as a sentence</comment>
        <translation>%1。</translation>
    </message>
    <message>
        <source>曲のファイルではありません。</source>
        <translation>曲のファイルではありません。</translation>
    </message>
    <message>
        <source>同じファイルを別の名前で読みました。</source>
        <translation>同じファイルを別の名前で読みました。</translation>
    </message>
    <message>
        <source>%1、%2</source>
        <comment>songs added, files not read</comment>
        <translation>%1、%2</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 曲を追加</source>
        <translation>
            <numerusform>%Ln 曲を追加</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln ファイルは読み込んでいません</source>
        <translation>
            <numerusform>%Ln ファイルは読み込んでいません</numerusform>
        </translation>
    </message>
    <message>
        <source>この形式では書き出せません: %1</source>
        <translation>この形式では書き出せません: %1</translation>
    </message>
    <message>
        <source>フォルダを作れませんでした: %1</source>
        <translation>フォルダを作れませんでした: %1</translation>
    </message>
    <message>
        <source>同じフォルダを別の名前で読みました。</source>
        <translation>同じフォルダを別の名前で読みました。</translation>
    </message>
</context>
<context>
    <name>SongFormats</name>
    <message>
        <source>曲のファイル (%1)</source>
        <translation>曲のファイル (%1)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Chord and tab site text</source>
        <translation>コード譜サイトのテキスト</translation>
    </message>
    <message>
        <source>Chords over words</source>
        <translation>歌詞の上にコードを書いたテキスト</translation>
    </message>
</context>
<context>
    <name>StorageMessages</name>
    <message>
        <source>このデータベースは新しいバージョンで作成されています。変更しないよう読み取り専用で開きました。</source>
        <translation>このデータベースは新しいバージョンで作成されています。変更しないよう読み取り専用で開きました。</translation>
    </message>
    <message>
        <source>データベースのフォルダまたはファイルに書き込めないため、読み取り専用で開きました。</source>
        <translation>データベースのフォルダまたはファイルに書き込めないため、読み取り専用で開きました。</translation>
    </message>
    <message>
        <source>データベースを開けませんでした。ファイルはそのまま残しています。</source>
        <translation>データベースを開けませんでした。ファイルはそのまま残しています。</translation>
    </message>
    <message>
        <source>データベースが読み取り専用のため、保存できませんでした。</source>
        <translation>データベースが読み取り専用のため、保存できませんでした。</translation>
    </message>
    <message>
        <source>保存できませんでした。変更は取り消されました。</source>
        <translation>保存できませんでした。変更は取り消されました。</translation>
    </message>
    <message>
        <source>データベースが他のプログラムで使用中のため、保存できませんでした。</source>
        <translation>データベースが他のプログラムで使用中のため、保存できませんでした。</translation>
    </message>
    <message>
        <source>データベースが他のプログラムで使用中のため、読み込めませんでした。</source>
        <translation>データベースが他のプログラムで使用中のため、読み込めませんでした。</translation>
    </message>
    <message>
        <source>保存できませんでした。</source>
        <translation>保存できませんでした。</translation>
    </message>
    <message>
        <source>データを読み込めませんでした。</source>
        <translation>データを読み込めませんでした。</translation>
    </message>
    <message>
        <source>データベースが他のプログラムで使用中です</source>
        <translation>データベースが他のプログラムで使用中です</translation>
    </message>
    <message>
        <source>データベースに書き込めません</source>
        <translation>データベースに書き込めません</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>メモリが足りません</translation>
    </message>
    <message>
        <source>データベースのファイルを読み書きできません</source>
        <translation>データベースのファイルを読み書きできません</translation>
    </message>
    <message>
        <source>データベースのファイルが壊れています</source>
        <translation>データベースのファイルが壊れています</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません</source>
        <translation>ディスクの空き容量が足りません</translation>
    </message>
    <message>
        <source>データベースのファイルを開けません</source>
        <translation>データベースのファイルを開けません</translation>
    </message>
    <message>
        <source>データベースの決まりに合わないデータです</source>
        <translation>データベースの決まりに合わないデータです</translation>
    </message>
    <message>
        <source>データベースのエラー（コード %1）</source>
        <translation>データベースのエラー（コード %1）</translation>
    </message>
    <message>
        <source>原因不明のエラー</source>
        <translation>原因不明のエラー</translation>
    </message>
</context>
<context>
    <name>TextDecoding</name>
    <message>
        <source>何も読み込んでいません。</source>
        <translation>何も読み込んでいません。</translation>
    </message>
    <message>
        <source>テキストファイルではありません（%1行目に NUL 文字があります）。</source>
        <translation>テキストファイルではありません（%1行目に NUL 文字があります）。</translation>
    </message>
    <message>
        <source>%1 として正しくないバイトがあります（%2行目、先頭から %3 バイト目）。</source>
        <translation>%1 として正しくないバイトがあります（%2行目、先頭から %3 バイト目）。</translation>
    </message>
    <message>
        <source>文字コードがわかりません。UTF-8、UTF-16、UTF-32、Shift_JIS、EUC-JP、Windows-1252、ISO-8859-1、ISO-8859-15 のどれでもありません。UTF-8 で保存し直してから読み込んでください。</source>
        <translation>文字コードがわかりません。UTF-8、UTF-16、UTF-32、Shift_JIS、EUC-JP、Windows-1252、ISO-8859-1、ISO-8859-15 のどれでもありません。UTF-8 で保存し直してから読み込んでください。</translation>
    </message>
</context>
</TS>
