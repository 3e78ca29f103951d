/*
 * Checks how records become database rows and come back. The models go through a map keyed by
 * column name, and reading one throws RecordError when a column is missing or holds the wrong
 * type. The local Timed uses Records::Table directly, whose column list ties names to members and
 * also serves values by position. The tests share no state: each builds its own records or rows,
 * often a valid row with a key or two changed.
 */
#include "models/playlist.h"
#include "models/record_error.h"
#include "models/relate_song_to_playlist.h"
#include "models/song.h"

#include <QtTest>

namespace {
// A record of the shape a later stored field takes: an integer the schema lets be NULL.
struct Timed {
    QString id;
    std::optional<qint64> tempo;
    qint64 itemSort = 0;

    static const Records::Table<Timed>& table() {
        // Built on the first call and shared afterwards. The order of this list is the order of
        // positions in values() and fromValues(), so tempo is at index 1.
        static const Records::Table<Timed> timed{"timed",
                                                 {
                                                     {"id", &Timed::id},
                                                     {"tempo", &Timed::tempo},
                                                     {"itemSort", &Timed::itemSort},
                                                 }};
        return timed;
    }
    // Compares member by member, so an empty tempo and a tempo of 0 count as different.
    friend bool operator==(const Timed&, const Timed&) = default;
};
} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void roundTrip() {
        const Song song{"id-1", "名前, \"quoted\"\nline", "", "", -4};
        QCOMPARE(Song::fromDatabaseJson(song.toDatabaseJson()), song);
        const Playlist playlist{"p-1", "Live", 3};
        QCOMPARE(Playlist::fromDatabaseJson(playlist.toDatabaseJson()), playlist);
        // The three numbers differ, so a mix-up of two columns in one direction would show.
        const RelateSongToPlaylist relation{"s", "p", -3, 7, 2};
        QCOMPARE(RelateSongToPlaylist::fromDatabaseJson(relation.toDatabaseJson()), relation);
    }

    void rowMapKeysAreTheColumnNames() {
        // QVariantMap sorts its keys, so the expected names are alphabetical: songId is declared
        // first but comes third here. A name wrong in both directions would still pass roundTrip;
        // it fails here.
        QCOMPARE(Song{}.toDatabaseJson().keys(),
                 (QStringList{"artistName", "itemSort", "songId", "songName", "source"}));
        QCOMPARE(Playlist{}.toDatabaseJson().keys(),
                 (QStringList{"itemSort", "name", "playlistId"}));
        QCOMPARE(RelateSongToPlaylist{}.toDatabaseJson().keys(),
                 (QStringList{"capo", "itemSort", "playlistId", "songId", "songKey"}));
    }

    void extraColumnsAreIgnored() {
        QVariantMap row = Song{"a", "b", "c", "d", 1}.toDatabaseJson();
        // Fields are looked up by name, so a column that Song does not have does no harm, as when
        // a join brings in playlistId.
        row.insert("playlistId", "other");
        QCOMPARE(Song::fromDatabaseJson(row), (Song{"a", "b", "c", "d", 1}));
    }

    void badRowsFail_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value"); // invalid QVariant: remove the key
        QTest::newRow("missing name") << "songName" << QVariant();
        // A null with a type is still a valid QVariant, so badRowsFail stores it in the row as
        // NULL. The untyped QVariant() is invalid and removes the key instead.
        const QVariant null{QMetaType(QMetaType::QString)};
        QTest::newRow("NULL name, declared NOT NULL") << "songName" << null;
        QTest::newRow("NULL id") << "songId" << null;
        QTest::newRow("NULL sort key") << "itemSort" << QVariant(QMetaType(QMetaType::LongLong));
        QTest::newRow("missing artist") << "artistName" << QVariant();
        // Being nullable does not loosen the type: NULL is accepted in this column, a number is
        // not.
        QTest::newRow("number for a nullable text") << "artistName" << QVariant(qint64(5));
        QTest::newRow("number for a text") << "source" << QVariant(qint64(5));
        // QVariant itself could convert "5" to 5; reading a record must refuse it rather than
        // convert.
        QTest::newRow("text for an integer") << "itemSort" << QVariant(QString("5"));
    }
    void badRowsFail() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // The row is valid before the one change, so a throw can only come from the key under
        // test.
        QVariantMap row = Song{"a", "b", "c", "d", 1}.toDatabaseJson();
        if (value.isValid())
            row[key] = value;
        else
            row.remove(key);
        QVERIFY_THROWS_EXCEPTION(RecordError, Song::fromDatabaseJson(row));
    }

    void nullArtistAndMarkupReadAsEmptyTexts() {
        // The schema allows NULL in these two columns, and other tools write it.
        QVariantMap row = Song{"a", "b", "c", "d", 1}.toDatabaseJson();
        row["artistName"] = QVariant(QMetaType(QMetaType::QString));
        row["source"] = QVariant(QMetaType(QMetaType::QString));
        const Song song = Song::fromDatabaseJson(row);
        // QString compares null and empty as equal, so this cannot tell them apart; the check
        // after it does.
        QCOMPARE(song, (Song{"a", "b", "", "", 1}));
        QVERIFY(!song.artistName.isNull()); // written back as a text, not as NULL
    }

    void nullableIntegerColumn() {
        const auto& table = Timed::table();
        const QVariant nullInteger{QMetaType(QMetaType::LongLong)};
        // No value is written as NULL and NULL reads back as no value, never as 0.
        const QVariantList values = table.values(Timed{"a", std::nullopt, 2});
        QVERIFY(values.at(1).isNull());
        // fromValues asks the callback for each column by index, so a row can be read by position
        // without building a map.
        QCOMPARE(table.fromValues([&](int i) { return values.at(i); }), (Timed{"a", {}, 2}));
        // The stored 0 stays a value, distinct from NULL. tempo is given as qint64 and itemSort as
        // a plain int, and both are accepted as integers.
        QCOMPARE(table.fromRow({{"id", "a"}, {"tempo", qint64(0)}, {"itemSort", 2}}),
                 (Timed{"a", 0, 2}));
        QCOMPARE(table.fromRow({{"id", "a"}, {"tempo", nullInteger}, {"itemSort", 2}}).tempo,
                 std::nullopt);
        // A text there is still refused, and so is a missing column.
        QVERIFY_THROWS_EXCEPTION(RecordError,
                                 table.fromRow({{"id", "a"}, {"tempo", "120"}, {"itemSort", 2}}));
        QVERIFY_THROWS_EXCEPTION(RecordError, table.fromRow({{"id", "a"}, {"itemSort", 2}}));
    }

    void valuesFollowTheDeclaredColumns() {
        // A null QString would be bound as SQL NULL: the empty text goes out as a text.
        const QVariantList values = Song::table().values(Song{"id", "name", QString(), {}, 4});
        // Here the names come in declared order, unlike the sorted map keys, and values() must
        // match it index by index: artistName is 2 and itemSort is 4.
        QCOMPARE(Song::table().columnNames(),
                 (QStringList{"songId", "songName", "artistName", "source", "itemSort"}));
        QCOMPARE(values.size(), 5);
        QVERIFY(!values.at(2).isNull());
        QCOMPARE(values.at(2).toString(), QString(""));
        QCOMPARE(values.at(4).toLongLong(), 4);
        // A column named in the second argument is replaced by an empty text under its own name,
        // not dropped. The positions stay the same, and the row is not refused for a missing
        // column.
        QCOMPARE(Song::table().selectList("s", {"source"}),
                 QString("s.songId, s.songName, s.artistName, '' AS source, s.itemSort"));
    }

    void csvRowHasFourFieldsWithoutTheSortKey() {
        const Song song{"id", "a,b", "\"q\"", "x\ny", 9};
        // The comma, quotes and line break come out untouched: the fields are raw, and any CSV
        // quoting is left to the code that writes the line. The sort key 9 does not appear.
        QCOMPARE(song.toCsvString(), (QStringList{"id", "a,b", "\"q\"", "x\ny"}));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
