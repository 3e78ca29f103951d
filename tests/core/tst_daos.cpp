/*
 * Runs the song, playlist and membership accesses against SQLite through the storage fixture, and
 * checks both the returned rows and the counts of changed rows. Most tests build a fixture of
 * their own, write rows and read them back, so no test relies on another's data. Many creates are
 * not awaited; the awaited read that follows relies on seeing them. Rows that the accesses would
 * not write themselves go in by raw SQL or as memberships without a song. A missing song or
 * playlist reads as an empty record, while a missing membership or an unreadable value raises
 * StorageError.
 */
#include "storage_fixture.h"

#include "dao/dao_support.h"

#include <QStandardPaths>
#include <QtTest>

// The three table accesses against a real database file.
class TestDaos : public QObject {
    Q_OBJECT

private slots:
    // Test mode points Qt's standard paths at test locations, so a run stays away from the user's
    // own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void songsInBothOrdersTitlesAndByIdWithTheEmptyFallback() {
        StorageFixture f;
        // Inserted as 3, 1, 2, which is neither of the two orders read back, so insertion order
        // cannot pass for sorting.
        for (auto [id, sort] : {std::pair{"c", 3}, {"a", 1}, {"b", 2}})
            f.songs.createSong(song(id, sort));
        // The expected list stands in parentheses because the preprocessor would otherwise split
        // the macro's arguments at the commas inside the braces.
        QCOMPARE(sorts(await(f.songs.getSongs())), (QList<qint64>{3, 2, 1}));
        QCOMPARE(sorts(await(f.songs.getSongsAsc())), (QList<qint64>{1, 2, 3}));
        // The titles for the lists: every song in the same order, without its markup.
        SongList titles = await(f.songs.getSongs());
        for (Song& s : titles)
            s.source.clear();
        QCOMPARE(await(f.songs.getSongTitles()), titles);
        QCOMPARE(await(f.songs.getSongById("b")), song("b", 2));
        // An unknown id gives a default Song and no exception, so callers have to test for
        // emptiness.
        QCOMPARE(await(f.songs.getSongById("missing")), Song{});
        QCOMPARE(await(f.songs.getMaxSort()), 3);
    }

    void columnsAreFoundByNameInATableAnotherToolMade() {
        // Another order and a column of its own: reads and the import's writes go by name.
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        rawQuery(path, "CREATE TABLE songs (itemSort INTEGER NOT NULL, source TEXT, note TEXT, "
                       "artistName TEXT, songName TEXT NOT NULL, songId TEXT PRIMARY KEY)");
        // The values follow this table's column order, with the sort key first. A read by position
        // would take 3 for the id.
        rawQuery(path, "INSERT INTO songs VALUES (3, '[C]', 'kept', NULL, 'Name', 's')");
        {
            // The inner scope ends the accesses and the provider before the raw query below opens
            // the same file again.
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            QCOMPARE(await(songs.getSongs()), (SongList{Song{"s", "Name", "", "[C]", 3}}));
            QCOMPARE(await(songs.getSongTitles()), (SongList{Song{"s", "Name", "", "", 3}}));
            QCOMPARE(await(songs.updateContentOrCreateOnTop(
                         {Song{"s", "New", "A", "[D]", 0}, Song{"t", "T", "", "", 0}})),
                     (QList<int>{0, 1}));
            // The keys passed as 0 are not stored: s keeps its 3, and the new t goes one above the
            // highest, 3 + 1 = 4.
            QCOMPARE(await(songs.getSongs()),
                     (SongList{Song{"t", "T", "", "", 4}, Song{"s", "New", "A", "[D]", 3}}));
        }
        // The update has to set single columns. Replacing the whole row would lose the value in a
        // column the program does not know.
        QCOMPARE(rawQuery(path, "SELECT note FROM songs WHERE songId = 's'").toString(),
                 QString("kept"));
    }

    // Rows another tool wrote are read by what SQLite stores in each column: texts of any
    // script, NULL where the record allows it, and a value of the wrong kind refused.
    void storedValuesAreReadByTheirKind_data() {
        QTest::addColumn<QString>("values"); // songId, songName, artistName, source, itemSort
        QTest::addColumn<bool>("readable");
        QTest::addColumn<Song>("expected");
        // The doubled quotes are SQL's escape for one apostrophe, hence the single ones in the
        // expected text.
        QTest::newRow("texts in any script")
            << "'s', '夜明けの歌', 'Søren', '[C]歌 ''quoted''', 3" << true
            << Song{"s", "夜明けの歌", "Søren", "[C]歌 'quoted'", 3};
        QTest::newRow("NULL artist and markup read as empty")
            << "'s', 'n', NULL, NULL, 1" << true << Song{"s", "n", "", "", 1};
        QTest::newRow("a whole real as key")
            << "'s', 'n', '', '', 2.0" << true << Song{"s", "n", "", "", 2};
        QTest::newRow("empty texts") << "'s', '', '', '', 0" << true << Song{"s", "", "", "", 0};
        // A text column turns a number into its text; an integer column, a whole real or a
        // numeral into an integer.
        QTest::newRow("a number as name")
            << "'s', 12, '', '', '7'" << true << Song{"s", "12", "", "", 7};
        // SQLite does not convert a blob for a text column, so it is still a blob when read and is
        // refused.
        QTest::newRow("a blob as markup") << "'s', 'n', '', X'5B435D', 1" << false << Song{};
        // 2.5 has no lossless integer form and 'top' is no numeral, so an integer column stores
        // both unchanged and the reader meets the wrong kind.
        QTest::newRow("a fraction as key") << "'s', 'n', '', '', 2.5" << false << Song{};
        QTest::newRow("a text as key") << "'s', 'n', '', '', 'top'" << false << Song{};
    }
    void storedValuesAreReadByTheirKind() {
        QFETCH(QString, values);
        QFETCH(bool, readable);
        QFETCH(Song, expected);
        StorageFixture f;
        await(f.songs.getSongs()); // the tables
        // The row's text is pasted in as SQL literals, not bound, so that SQLite itself decides
        // how each one is stored. The read before it is awaited because this insert needs the
        // table to exist.
        rawQuery(f.path(),
                 "INSERT INTO songs (songId, songName, artistName, source, itemSort) VALUES (" +
                     values + ")");
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.getSongById("s")));
            // One unreadable row fails the whole list; it is not silently left out.
            QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.getSongs()));
            return;
        }
        QCOMPARE(await(f.songs.getSongById("s")), expected);
        QCOMPARE(await(f.songs.getSongs()), SongList{expected});
        expected.source = "";
        QCOMPARE(await(f.songs.getSongTitles()), SongList{expected});
    }

    // SQL's MAX over no rows is NULL, which has to come back as 0 and not as an error.
    void maxSortOfEmptyTablesIsZero() {
        StorageFixture f;
        QCOMPARE(await(f.songs.getMaxSort()), 0);
        QCOMPARE(await(f.playlists.getMaxSort()), 0);
    }

    void songWritesReportChangedRows() {
        StorageFixture f;
        const Song blank{"s", "Name", "", "", 1};
        QVERIFY(await(f.songs.createSong(blank)) > 0);
        QCOMPARE(await(f.songs.getSongById("s")), blank); // empty texts, not NULL

        QCOMPARE(await(f.songs.updateSorts({{"s", 7}})), 1);
        QCOMPARE(await(f.songs.getSongById("s")), (Song{"s", "Name", "", "", 7}));
        QCOMPARE(await(f.songs.update(Song{"s", "New", "Art", "[G]", 7})), 1);
        QCOMPARE(await(f.songs.getSongById("s")).source, QString("[G]"));
        // In bulk: a key already held and an unknown id rewrite nothing.
        f.songs.createSong(song("t", 2));
        // Only t counts, going from 2 to 3: s already holds 7 and nope does not exist. The result
        // is rows changed, not entries given.
        QCOMPARE(await(f.songs.updateSorts({{"s", 7}, {"t", 3}, {"nope", 4}})), 1);
        QCOMPARE(await(f.songs.getSongById("t")).itemSort, 3);

        // An update of an unknown id is no error and inserts nothing; the count of 0 is the only
        // sign.
        QCOMPARE(await(f.songs.update(song("nope", 1))), 0);
        QCOMPARE(await(f.songs.deleteSong("nope")), 0);
        QCOMPARE(await(f.songs.deleteSong("s")), 1);
        QVERIFY(await(f.songs.getSongById("s")).isEmpty());
    }

    void playlistJoinFollowsPositionKeys() {
        StorageFixture f;
        f.songs.createSong(song("A", 1, "song A"));
        f.songs.createSong(song("B", 9, "song B"));
        // A membership lists song, playlist, key shift and position, while the lookups take the
        // playlist first. Positions run opposite to the songs' own keys here: B has position 1 but
        // key 9, A has position 2 but key 1. The highest position comes first, giving A, B.
        f.relations.createRelation({"B", "P", 0, 1});
        f.relations.createRelation({"A", "P", 0, 2});
        f.relations.createRelation({"A", "other", 0, 5});
        QCOMPARE(ids(await(f.songs.getSongsByPlaylistId("P"))), (QStringList{"A", "B"}));
        // The titles for lists: the same songs in the same order, without their markup.
        SongList titles = await(f.songs.getSongsByPlaylistId("P"));
        for (Song& s : titles)
            s.source.clear();
        QCOMPARE(await(f.songs.getSongTitlesByPlaylistId("P")), titles);
        // The comparison above would also hold if both reads lost the names, so a name is checked
        // by itself.
        QVERIFY(!titles.first().songName.isEmpty());
        // The join yields the song's own sort key, not the position key.
        QCOMPARE(await(f.songs.getSongByPlaylistOrder("P", 1)), song("B", 9, "song B"));
        // A position nobody holds and an unknown playlist both give an empty result, not an error.
        QVERIFY(await(f.songs.getSongByPlaylistOrder("P", 3)).isEmpty());
        QVERIFY(await(f.songs.getSongsByPlaylistId("none")).isEmpty());
    }

    // Next means the next lower position and previous the next higher one. From 3 the search
    // passes 2, whose song does not exist, and ends at C on 1; from 1 it passes 2 again and ends
    // at A on 3.
    void neighboursStepOverAMembershipWithoutItsSong() {
        StorageFixture f;
        f.songs.createSong(song("A", 1));
        f.songs.createSong(song("C", 2));
        f.relations.createRelation({"A", "P", 0, 3});
        f.relations.createRelation({"gone", "P", 0, 2}); // written by another tool
        f.relations.createRelation({"C", "P", 0, 1});
        QCOMPARE(await(f.songs.getNextSongInPlaylist("P", 3)).songId, QString("C"));
        QCOMPARE(await(f.songs.getPreviousSongInPlaylist("P", 1)).songId, QString("A"));
    }

    void replacingMembersKeepsStoredKeyShifts() {
        StorageFixture f;
        f.relations.createRelation({"S", "P", 2, 1});
        f.relations.createRelation({"S", "P", 6, 2}); // a pair stored twice by another tool
        f.relations.createRelation({"T", "P", -1, 3});
        f.relations.createRelation({"S", "Q", 4, 1});
        // S is passed with shift 0 but keeps a stored one: 2, from the row at position 1, and not
        // the 6 of its duplicate. Its position comes from the new list. N is new and keeps the 0
        // it is given, and T, which is not in the list, is removed.
        QCOMPARE(
            await(f.relations.replacePlaylistMembers("P", {{"N", "P", 0, 2}, {"S", "P", 0, 1}})),
            2);
        QCOMPARE(await(f.relations.getRelation("P", "S")), (RelateSongToPlaylist{"S", "P", 2, 1}));
        QCOMPARE(await(f.relations.getRelation("P", "N")), (RelateSongToPlaylist{"N", "P", 0, 2}));
        // Unlike a song looked up by id, a missing pair throws, so an absent membership cannot be
        // mistaken for one with shift 0.
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.relations.getRelation("P", "T")));
        QCOMPARE(await(f.relations.deletebyPlaylistId("P")), 2); // the duplicate collapsed
        QCOMPARE(await(f.relations.getRelation("Q", "S")).songKey, 4);
    }

    // The capo of one set entry: stored alone, kept through an edit of the set.
    void capoIsKeptPerMembership() {
        StorageFixture f;
        f.relations.createRelation({"S", "P", 2, 2});
        f.relations.createRelation({"T", "P", 0, 1});
        f.relations.createRelation({"S", "Q", 0, 1});
        // A capo never set is nullopt, which is distinct from a number.
        QCOMPARE(await(f.relations.getRelation("P", "S")).capo, std::nullopt);
        QCOMPARE(await(f.relations.updateSongCapo("P", "S", 3)), 1);
        QCOMPARE(await(f.relations.getRelation("P", "S")),
                 (RelateSongToPlaylist{"S", "P", 2, 2, 3}));
        QCOMPARE(await(f.relations.getRelation("Q", "S")).capo, std::nullopt);
        // S comes without a capo and with shift 0, and still ends with its stored capo 3 and shift
        // 2; only its position changes, from 2 to 1.
        QCOMPARE(
            await(f.relations.replacePlaylistMembers("P", {{"S", "P", 0, 1}, {"N", "P", 0, 2, 5}})),
            2);
        QCOMPARE(await(f.relations.getRelation("P", "S")),
                 (RelateSongToPlaylist{"S", "P", 2, 1, 3}));
        // A new member takes the capo it is given.
        QCOMPARE(await(f.relations.getRelation("P", "N")).capo, 5);
        QCOMPARE(await(f.relations.updateSongKeyAndCapo("P", "S", -4, 7)), 1);
        QCOMPARE(await(f.relations.getRelation("P", "S")),
                 (RelateSongToPlaylist{"S", "P", -4, 1, 7}));
        // Here nullopt clears the capo, whereas in a replaced member list a missing capo means
        // keeping the stored one.
        QCOMPARE(await(f.relations.updateSongCapo("P", "S", std::nullopt)), 1);
        QCOMPARE(await(f.relations.getRelation("P", "S")).capo, std::nullopt);
    }

    // The whole list fails instead of coming back one song short. The neighbour lookups differ:
    // they step over such a row.
    void aMembershipWithoutItsSongFailsTheJoin() {
        StorageFixture f;
        f.relations.createRelation({"gone", "P", 0, 1});
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.getSongsByPlaylistId("P")));
    }

    void quotesInIdsMatchLiterally_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("apostrophe") << "it's";
        QTest::newRow("double quote") << "say \"hi\"";
        // Pasted between quotes, this id would make the condition true for every row: the delete
        // below would report 2 and leave no song, where 1 and 1 are expected.
        QTest::newRow("injection") << "x' OR '1'='1";
    }
    void quotesInIdsMatchLiterally() {
        QFETCH(QString, id);
        StorageFixture f;
        f.songs.createSong(song(id, 1));
        f.songs.createSong(song("other", 2));
        // The same text serves as song id and playlist id, so the join is tested with it on both
        // sides.
        f.relations.createRelation({id, id, 0, 1});
        QCOMPARE(await(f.songs.getSongById(id)).songId, id);
        QCOMPARE(ids(await(f.songs.getSongsByPlaylistId(id))), QStringList{id});
        QCOMPARE(await(f.songs.deleteSong(id)), 1);
        QCOMPARE(await(f.songs.getSongs()).size(), 1);
    }

    void playlistsInBothOrders() {
        StorageFixture f;
        for (auto [id, sort] : {std::pair{"b", 2}, {"e", 5}, {"a", 1}})
            f.playlists.createPlaylist({id, "name", sort});
        QCOMPARE(await(f.playlists.getPlaylists()).first().itemSort, 5);
        QCOMPARE(await(f.playlists.getPlaylistsAsc()).first().itemSort, 1);
        QCOMPARE(await(f.playlists.getMaxSort()), 5);
        QCOMPARE(await(f.playlists.getPlaylistById("missing")), Playlist{});

        f.relations.createRelation({"s", "b", 0, 1});
        QCOMPARE(await(f.playlists.update({"b", "Renamed", 8})), 1);
        QCOMPARE(await(f.playlists.getPlaylistById("b")), (Playlist{"b", "Renamed", 8}));
        // The lookup throws if the row is gone, so this also shows that an update does not remove
        // the playlist's memberships.
        QCOMPARE(await(f.relations.getRelation("b", "s")).itemSort, 1); // memberships untouched
        QCOMPARE(await(f.playlists.updateSorts({{"b", 3}})), 1);
        // b already holds 3 and nope is unknown, so only a, going from 1 to 4, is counted.
        QCOMPARE(await(f.playlists.updateSorts({{"b", 3}, {"a", 4}, {"nope", 1}})), 1);
        QCOMPARE(await(f.playlists.getPlaylistById("a")).itemSort, 4);
        QCOMPARE(await(f.playlists.deletePlaylist("b")), 1);
        // Deleting twice is harmless: the second call finds no row and reports 0.
        QCOMPARE(await(f.playlists.deletePlaylist("b")), 0);
        // a is still stored, so its id is taken. The failure surfaces when the result is awaited.
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.playlists.createPlaylist({"a", "dup", 1})));
    }

    void membershipsAddressedByPair() {
        StorageFixture f;
        f.relations.createRelation({"S", "P", 0, 3});
        f.relations.createRelation({"S", "Q", 4, 1});
        f.relations.createRelation({"T", "P", 0, 2});
        QCOMPARE(await(f.relations.getRelation("P", "S")), (RelateSongToPlaylist{"S", "P", 0, 3}));

        QCOMPARE(await(f.relations.updateSongKey("P", "S", -2)), 1);
        QCOMPARE(await(f.relations.getRelation("P", "S")).songKey, -2);
        // S is in both playlists; the shift of -2 set in P must leave the 4 in Q alone.
        QCOMPARE(await(f.relations.getRelation("Q", "S")).songKey, 4);
        QCOMPARE(await(f.relations.updateSorts("P", {{"S", 9}})), 1);
        QCOMPARE(await(f.relations.getRelation("P", "S")).itemSort, 9);
        // In bulk, within the one playlist: Q's membership of S keeps its key.
        QCOMPARE(await(f.relations.updateSorts("P", {{"S", 9}, {"T", 5}})), 1);
        // The bulk call counted one row: S already held 9, and T went from 2 to 5.
        QCOMPARE(await(f.relations.getRelation("P", "T")).itemSort, 5);
        QCOMPARE(await(f.relations.updateSorts("P", {{"T", 2}})), 1);
        QCOMPARE(await(f.relations.getRelation("Q", "S")).itemSort, 1);

        // Deleting by song reaches across playlists: S leaves both P and Q, and T stays as the one
        // row of P.
        QCOMPARE(await(f.relations.deletebySongId("S")), 2);
        QCOMPARE(await(f.relations.getRelation("P", "T")).itemSort, 2);
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.relations.getRelation("P", "S")));
        QCOMPARE(await(f.relations.deletebyPlaylistId("P")), 1);
        QCOMPARE(await(f.relations.deletebyPlaylistId("P")), 0);
    }

    // Ascending order kept, gaps closed, rows already holding their key left alone.
    void renumberingGivesOneToNInAscendingOrder() {
        StorageFixture f;
        for (auto [id, sort] : {std::pair{"c", 30}, {"a", 1}, {"b", 11}, {"d", 2}})
            f.songs.createSong(song(id, sort));
        // In ascending order the keys are a 1, d 2, b 11, c 30. The first two already fit, so only
        // b and c are rewritten, to 3 and 4.
        QCOMPARE(await(f.songs.renumberSorts()), 2);
        QCOMPARE(ids(await(f.songs.getSongsAsc())), (QStringList{"a", "d", "b", "c"}));
        QCOMPARE(sorts(await(f.songs.getSongsAsc())), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(await(f.songs.renumberSorts()), 0);
        // One key of 1..n gone: only the rows above it are rewritten, none when it was the top.
        f.songs.deleteSong("d");
        // Without d the keys are 1, 3, 4: a stays, b moves to 2 and c to 3.
        QCOMPARE(await(f.songs.renumberSorts()), 2);
        QCOMPARE(ids(await(f.songs.getSongsAsc())), (QStringList{"a", "b", "c"}));
        QCOMPARE(sorts(await(f.songs.getSongsAsc())), (QList<qint64>{1, 2, 3}));
        f.songs.deleteSong("c");
        QCOMPARE(await(f.songs.renumberSorts()), 0);

        for (auto [id, sort] : {std::pair{"x", 9}, {"y", 4}})
            f.playlists.createPlaylist({id, "name", sort});
        // y goes from 4 to 1 and x from 9 to 2: the order of the keys decides, not the order of
        // creation.
        QCOMPARE(await(f.playlists.renumberSorts()), 2);
        QCOMPARE(await(f.playlists.getPlaylistById("x")).itemSort, 2);
        QCOMPARE(await(f.playlists.getPlaylistById("y")).itemSort, 1);
        QCOMPARE(await(f.songs.getSongById("b")).itemSort, 2); // the other table untouched
    }

    // The sort-key maximum splices its table name into the statement: only the two tables with
    // sort keys pass.
    void maxSortRefusesForeignTableNames() {
        StorageFixture f;
        // The helper takes an open database, so it is called inside a provider job; its exception
        // comes out where the job is awaited.
        auto attempt =
            f.db->run<qint64>(DatabaseProvider::Access::Read, "max", [](QSqlDatabase& db) {
                return DaoSupport::maxSortOf(db, "songs; DROP TABLE songs");
            });
        QVERIFY_THROWS_EXCEPTION(StorageError, await(attempt));
        // The songs table can still be read, so the second statement in the name was not carried
        // out.
        QCOMPARE(await(f.songs.getSongs()).size(), 0);
    }

    // The table accepts the same pair twice, so a write addressed by pair has to reach both rows
    // and count both.
    void duplicatePairsAreAllChanged() {
        StorageFixture f;
        f.relations.createRelation({"S", "P", 0, 1});
        f.relations.createRelation({"S", "P", 0, 2});
        QCOMPARE(await(f.relations.updateSongKey("P", "S", 3)), 2);
        QCOMPARE(await(f.relations.deletebyPlaylistId("P")), 2);
    }

private:
    // Keeps the list's order, so comparing the result checks the sorting as well as the content.
    static QList<qint64> sorts(const SongList& songs) {
        QList<qint64> out;
        for (const Song& s : songs)
            out << s.itemSort;
        return out;
    }
    static QStringList ids(const SongList& songs) {
        QStringList out;
        for (const Song& s : songs)
            out << s.songId;
        return out;
    }
};

// Runs the tests with a core application, without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDaos)
#include "tst_daos.moc"
