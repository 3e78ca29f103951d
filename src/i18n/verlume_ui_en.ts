<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>AppBar</name>
    <message>
        <source>Open navigation menu</source>
        <translation>Open navigation menu</translation>
    </message>
</context>
<context>
    <name>ChordProSaveAction</name>
    <message>
        <source>ChordPro ファイルに保存</source>
        <translation>Save as ChordPro file</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>上書き</source>
        <translation>Replace</translation>
    </message>
</context>
<context>
    <name>CommonDrawer</name>
    <message>
        <source>HELP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>コードの表記</source>
        <comment>chord names</comment>
        <translation>Chord spelling</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>暗い画面（ステージ用）</source>
        <translation>Dark screen (for the stage)</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>システムに従う</source>
        <translation>System</translation>
    </message>
    <message>
        <source>ライブラリフォルダー</source>
        <translation>Library folder</translation>
    </message>
    <message>
        <source>同期をやめる</source>
        <translation>Stop syncing</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>（一時停止中）</source>
        <translation> (paused)</translation>
    </message>
</context>
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>本当に削除しますか？</source>
        <translation>Delete it?</translation>
    </message>
    <message>
        <source>はい</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>EditPlaylist</name>
    <message>
        <source>プレイリストが見つかりません</source>
        <translation>Playlist not found</translation>
    </message>
    <message>
        <source>更新しました</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>本当に削除しますか？</source>
        <translation>Delete this playlist?</translation>
    </message>
</context>
<context>
    <name>EditSong</name>
    <message>
        <source>更新しました</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>本当に削除しますか？</source>
        <translation>Delete this song?</translation>
    </message>
</context>
<context>
    <name>Home</name>
    <message>
        <source>検索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>曲名・アーティスト名</source>
        <translation>Song or artist</translation>
    </message>
    <message>
        <source>曲の追加</source>
        <translation>Add song</translation>
    </message>
</context>
<context>
    <name>ImportExport</name>
    <message>
        <source>EXPORT</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>ファイル保存</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>IMPORT</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>ファイル読込</source>
        <translation>Import file</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>CHORDPRO／テキスト</source>
        <translation>ChordPro / Text</translation>
    </message>
    <message>
        <source>ChordPro、OnSong、OpenLyrics、OpenSong の曲や、歌詞の上にコードを書いたテキストから曲を追加します。フォルダはその中のフォルダも読みます。書き出しは1曲1ファイルの ChordPro です。</source>
        <translation>Adds songs from ChordPro, OnSong, OpenLyrics and OpenSong files, and from text with the chords written above the lyrics. A folder is read with all the folders inside it. Export writes one ChordPro file per song.</translation>
    </message>
    <message>
        <source>フォルダ読込</source>
        <translation>Import folder</translation>
    </message>
    <message>
        <source>フォルダへ保存</source>
        <translation>Save to folder</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>上書き</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>同じ名前の曲</source>
        <translation>Songs with the same name</translation>
    </message>
    <message>
        <source>add as new</source>
        <translation>Add as new</translation>
    </message>
    <message>
        <source>skip</source>
        <translation>Skip</translation>
    </message>
    <message numerus="yes">
        <source>同じ曲名とアーティスト名で楽譜の違う曲が %n 曲あります。新しい曲として追加しますか？</source>
        <translation>
            <numerusform>%n song has the name and artist of a stored song but a different chord sheet. Add it as a new song?</numerusform>
            <numerusform>%n songs have the name and artist of stored songs but a different chord sheet. Add them as new songs?</numerusform>
        </translation>
    </message>
    <message>
        <source>「%1」にはすでに .cho ファイルがあります。
同じ名前のファイルは置き換えます。よろしいですか？</source>
        <translation>“%1” already holds .cho files.
Files with the same names will be replaced. Go ahead?</translation>
    </message>
    <message numerus="yes">
        <source>%n 曲を新しい曲として追加しました。</source>
        <translation>
            <numerusform>Added %n song as a new song.</numerusform>
            <numerusform>Added %n songs as new songs.</numerusform>
        </translation>
    </message>
    <message>
        <source>データベースに保存できませんでした。追加していません。</source>
        <translation>Could not save to the database. Nothing was added.</translation>
    </message>
    <message numerus="yes">
        <source>%n曲を「%1」に書き出しました。
</source>
        <translation>
            <numerusform>Exported %n song to “%1”.
</numerusform>
            <numerusform>Exported %n songs to “%1”.
</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NameInput</name>
    <message>
        <source>テキストを入力してください。</source>
        <translation>Please enter a name.</translation>
    </message>
</context>
<context>
    <name>NewPlaylist</name>
    <message>
        <source>追加しました</source>
        <translation>Added</translation>
    </message>
</context>
<context>
    <name>NewSong</name>
    <message>
        <source>追加しました</source>
        <translation>Added</translation>
    </message>
</context>
<context>
    <name>PlaylistAll</name>
    <message>
        <source>プレイリストの追加</source>
        <translation>Add playlist</translation>
    </message>
</context>
<context>
    <name>PlaylistForm</name>
    <message>
        <source>プレイリスト名</source>
        <translation>Playlist name</translation>
    </message>
    <message>
        <source>曲の追加</source>
        <translation>Add songs</translation>
    </message>
</context>
<context>
    <name>PlaylistSongs</name>
    <message>
        <source>並べ替えの一覧に戻る</source>
        <translation>Back to the reorderable list</translation>
    </message>
    <message>
        <source>セットリストを大きく表示</source>
        <translation>Show the set list in large type</translation>
    </message>
    <message>
        <source>曲がありません。右上の鉛筆から曲を追加できます。</source>
        <translation>No songs yet. Add some with the pencil at the top right.</translation>
    </message>
    <message>
        <source>プレイリストが見つかりません</source>
        <translation>Playlist not found</translation>
    </message>
    <message>
        <source>「%1」に保存しました</source>
        <translation>Saved “%1”</translation>
    </message>
</context>
<context>
    <name>PrintAction</name>
    <message>
        <source>印刷・PDF</source>
        <translation>Print / PDF</translation>
    </message>
    <message>
        <source>PDF に保存</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>セットを PDF に保存</source>
        <translation>Save set as PDF</translation>
    </message>
    <message>
        <source>ソングブックを PDF に保存</source>
        <translation>Save songbook as PDF</translation>
    </message>
    <message>
        <source>印刷</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>セットを印刷</source>
        <translation>Print set</translation>
    </message>
    <message>
        <source>1 曲を 1 枚に収める</source>
        <translation>Fit each song on one page</translation>
    </message>
    <message>
        <source>文字 小</source>
        <translation>Text: small</translation>
    </message>
    <message>
        <source>文字 中</source>
        <translation>Text: medium</translation>
    </message>
    <message>
        <source>文字 大</source>
        <translation>Text: large</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>上書き</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>同じ名前のファイルがあります。置き換えますか？</source>
        <translation>A file with this name already exists. Replace it?</translation>
    </message>
</context>
<context>
    <name>Routes</name>
    <message>
        <source>SONGS</source>
        <translation>Songs</translation>
    </message>
    <message>
        <source>曲の追加</source>
        <translation>Add Song</translation>
    </message>
    <message>
        <source>PLAYLISTS</source>
        <translation>Playlists</translation>
    </message>
    <message>
        <source>プレイリストの追加</source>
        <translation>Add Playlist</translation>
    </message>
    <message>
        <source>IMPORT／EXPORT</source>
        <translation>Import / Export</translation>
    </message>
</context>
<context>
    <name>SaveTarget</name>
    <message>
        <source>「%1」はすでにあります。
置き換えますか？</source>
        <translation>“%1” already exists.
Replace it?</translation>
    </message>
</context>
<context>
    <name>ScreenAwake</name>
    <message>
        <source>コード譜を表示しています</source>
        <translation>Showing a chord sheet</translation>
    </message>
</context>
<context>
    <name>ShareAction</name>
    <message>
        <source>共有中 %1</source>
        <translation>Sharing %1</translation>
    </message>
    <message>
        <source>コードを表示</source>
        <comment>the code followers type</comment>
        <translation>Show code</translation>
    </message>
    <message>
        <source>共有を終了</source>
        <translation>Stop sharing</translation>
    </message>
    <message>
        <source>ブラウザーで共有</source>
        <translation>Share in browsers</translation>
    </message>
    <message>
        <source>ブラウザーで共有中</source>
        <translation>Sharing in browsers</translation>
    </message>
    <message>
        <source>共有できません</source>
        <translation>Cannot share</translation>
    </message>
    <message>
        <source>同じネットワークのスマートフォンやタブレットのブラウザーで開き、コードを入力してください。</source>
        <comment>the code followers type</comment>
        <translation>Open this address in a browser on a phone or tablet on the same network, and enter the code.</translation>
    </message>
    <message>
        <source>コード  %1</source>
        <comment>the code followers type</comment>
        <translation>Code  %1</translation>
    </message>
    <message numerus="yes">
        <source>参加中: %n 人</source>
        <translation>
            <numerusform>Following: %n player</numerusform>
            <numerusform>Following: %n players</numerusform>
        </translation>
    </message>
    <message>
        <source>新しいコード</source>
        <comment>the code followers type</comment>
        <translation>New code</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SheetOutput</name>
    <message>
        <source> ソングブック</source>
        <comment>file name suffix</comment>
        <translation> Songbook</translation>
    </message>
    <message>
        <source>PDF はこのコンピューターの中にしか保存できません</source>
        <translation>A PDF can only be saved on this computer</translation>
    </message>
    <message>
        <source>曲を読み込めませんでした</source>
        <translation>Could not read the songs</translation>
    </message>
    <message>
        <source>PDF に保存しました: %1</source>
        <translation>Saved as PDF: %1</translation>
    </message>
    <message>
        <source>印刷ダイアログを開けません</source>
        <translation>Cannot open the print dialog</translation>
    </message>
    <message>
        <source>印刷</source>
        <translation>Print</translation>
    </message>
</context>
<context>
    <name>SongChooser</name>
    <message>
        <source>曲名・アーティスト名</source>
        <translation>Song or artist</translation>
    </message>
</context>
<context>
    <name>SongEditor</name>
    <message>
        <source>コードが長すぎて保存できません（%1 文字、上限 %2 文字）。</source>
        <translation>The chord sheet is too long to save (%1 characters, at most %2).</translation>
    </message>
    <message>
        <source>保存していない変更があります。変更を破棄しますか？</source>
        <translation>You have unsaved changes. Discard them?</translation>
    </message>
</context>
<context>
    <name>SongForm</name>
    <message>
        <source>変更を破棄</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>破棄する</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>編集を続ける</source>
        <translation>Keep editing</translation>
    </message>
    <message>
        <source>曲名</source>
        <translation>Song name</translation>
    </message>
    <message>
        <source>アーティスト名</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>コード</source>
        <comment>chord sheet</comment>
        <translation>Chords</translation>
    </message>
    <message>
        <source>歌詞の上にコード</source>
        <translation>Chords over lyrics</translation>
    </message>
</context>
<context>
    <name>SongKeyDialog</name>
    <message>
        <source>キー変更: %1</source>
        <translation>Transpose: %1</translation>
    </message>
    <message>
        <source>カポ: %1</source>
        <translation>Capo: %1</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SyncConflictBar</name>
    <message>
        <source>曲「%1」は二か所で変更されました。どちらかを残すまで、両方とも取っておきます。</source>
        <translation>The song “%1” was changed in two places. Both versions are kept until you choose one.</translation>
    </message>
    <message>
        <source>セット「%1」は二か所で変更されました。どちらかを残すまで、両方とも取っておきます。</source>
        <translation>The set “%1” was changed in two places. Both versions are kept until you choose one.</translation>
    </message>
    <message>
        <source>こちら</source>
        <translation>This copy</translation>
    </message>
    <message>
        <source>もう一方</source>
        <translation>The other copy</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>比べる</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>こちらを残す</source>
        <translation>Keep this copy</translation>
    </message>
    <message>
        <source>もう一方を残す</source>
        <translation>Keep the other copy</translation>
    </message>
</context>
<context>
    <name>ToldApart</name>
    <message>
        <source>曲なし</source>
        <translation>no songs</translation>
    </message>
    <message numerus="yes">
        <source>%n 曲・1 曲目「%1」</source>
        <translation>
            <numerusform>%n song, first “%1”</numerusform>
            <numerusform>%n songs, first “%1”</numerusform>
        </translation>
    </message>
    <message>
        <source>「%1」</source>
        <translation>“%1”</translation>
    </message>
</context>
<context>
    <name>ViewSong</name>
    <message>
        <source>曲が見つかりません</source>
        <translation>Song not found</translation>
    </message>
    <message>
        <source>プレイリストが見つかりません</source>
        <translation>Playlist not found</translation>
    </message>
    <message>
        <source>次の曲: %1</source>
        <translation>Next: %1</translation>
    </message>
    <message>
        <source>おすすめ: カポなし</source>
        <translation>Suggested: no capo</translation>
    </message>
    <message>
        <source>おすすめ: カポ %1（%2 フォーム）</source>
        <translation>Suggested: capo %1 (%2 shapes)</translation>
    </message>
    <message>
        <source>「%1」に保存しました</source>
        <translation>Saved “%1”</translation>
    </message>
    <message>
        <source>キー: %1（推定）</source>
        <translation>Key: %1 (guessed)</translation>
    </message>
    <message>
        <source>キー: %1</source>
        <translation>Key: %1</translation>
    </message>
    <message>
        <source>コードダイアグラム</source>
        <translation>Chord diagrams</translation>
    </message>
</context>
<context>
    <name>ViewerMenu</name>
    <message>
        <source>コードダイアグラム (Ctrl+G)</source>
        <translation>Chord diagrams (Ctrl+G)</translation>
    </message>
    <message>
        <source>チューニング</source>
        <translation>Tuning</translation>
    </message>
    <message>
        <source>左利き</source>
        <translation>Left-handed</translation>
    </message>
    <message>
        <source>コード表記</source>
        <translation>Chord names</translation>
    </message>
    <message>
        <source>英字（C, Am）</source>
        <translation>Letters (C, Am)</translation>
    </message>
    <message>
        <source>ナッシュビル（1, 6m）</source>
        <translation>Nashville (1, 6m)</translation>
    </message>
    <message>
        <source>ローマ数字（I, vi）</source>
        <translation>Roman numerals (I, vi)</translation>
    </message>
    <message>
        <source>ドイツ式（H）</source>
        <translation>German (H)</translation>
    </message>
    <message>
        <source>ドレミ（Do, Re）</source>
        <translation>Solfège (Do, Re)</translation>
    </message>
    <message>
        <source>カポのとき実音も表示</source>
        <translation>Show sounding chords under a capo</translation>
    </message>
</context>
</TS>
