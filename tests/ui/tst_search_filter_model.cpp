#include "lists/search_filter_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Name and artist rows that change the way the screens' list models change them: inserted,
// removed, moved, edited in place and reset.
class SongRows : public QAbstractListModel {
public:
    enum Role { NameRole = Qt::UserRole + 1, ArtistRole };
    using Row = std::pair<QString, QString>;

    explicit SongRows(QList<Row> rows)
        : m_rows(std::move(rows)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const Row& row = m_rows[index.row()];
        return role == NameRole ? row.first : role == ArtistRole ? row.second : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override {
        return {{NameRole, "songName"}, {ArtistRole, "artistName"}};
    }

    void insert(int at, const Row& row) {
        beginInsertRows({}, at, at);
        m_rows.insert(at, row);
        endInsertRows();
    }
    void remove(int at) {
        beginRemoveRows({}, at, at);
        m_rows.removeAt(at);
        endRemoveRows();
    }
    void move(int from, int to) { // `to` counted after the row is taken out
        QVERIFY(beginMoveRows({}, from, from, {}, to > from ? to + 1 : to));
        m_rows.move(from, to);
        endMoveRows();
    }
    void rename(int at, const QString& name) {
        m_rows[at].first = name;
        emit dataChanged(index(at), index(at), {NameRole});
    }
    void reset(QList<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    QList<Row> m_rows;
};

} // namespace

class TestSearchFilterModel : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_songs = std::make_unique<SongRows>(QList<SongRows::Row>{{"Let It Be", "The Beatles"},
                                                                  {"さくら", "いきものがかり"},
                                                                  {"Yesterday", "The Beatles"},
                                                                  {"夜明け", "ＡＢＣ Band"}});
        m_filter = std::make_unique<SearchFilterModel>();
        m_filter->setSearchRoles({"songName", "artistName"});
        m_filter->setSourceModel(m_songs.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_filter.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup() {
        m_tester.reset();
        m_filter.reset();
        m_songs.reset();
    }

    void showsTheRowsWhoseNameOrArtistHoldsTheText() {
        QCOMPARE(shownNames(), QStringList({"Let It Be", "さくら", "Yesterday", "夜明け"}));
        QVERIFY(!m_filter->isFiltering());

        m_filter->setSearchText("beatles");
        QVERIFY(m_filter->isFiltering());
        QCOMPARE(shownNames(), QStringList({"Let It Be", "Yesterday"}));
        QCOMPARE(m_filter->sourceRow(1), 2);

        m_filter->setSearchText("イキモノ"); // stored in hiragana
        QCOMPARE(shownNames(), QStringList({"さくら"}));
        m_filter->setSearchText("abc"); // stored in full width
        QCOMPARE(shownNames(), QStringList({"夜明け"}));
        m_filter->setSearchText("stones");
        QCOMPARE(m_filter->count(), 0);

        QSignalSpy countChanged(m_filter.get(), &SearchFilterModel::countChanged);
        m_filter->setSearchText("");
        QVERIFY(!m_filter->isFiltering());
        QCOMPARE(m_filter->count(), 4);
        QVERIFY(!countChanged.isEmpty());
    }

    // A keystroke is one reset, whatever runs of rows it hides or shows: a list view handles
    // every removal and insertion signal on its own. The song list shows the filter only while
    // `filtering`, so the rows must be in place when it turns true and still the narrowed ones
    // when it turns false, or the list lays out the whole collection once too often.
    void aKeystrokeIsOneResetAnnouncedInTheOrderAViewSwitchesIn() {
        QSignalSpy resets(m_filter.get(), &QAbstractItemModel::modelReset);
        QSignalSpy removals(m_filter.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(m_filter.get(), &QAbstractItemModel::rowsInserted);
        QList<std::pair<bool, int>> announced; // filtering, rows shown
        connect(m_filter.get(), &SearchFilterModel::searchTextChanged, this, [&] {
            announced.append({m_filter->isFiltering(), m_filter->rowCount()});
        });

        m_filter->setSearchText("e"); // hides rows 2 and 4 of 4: two runs
        m_filter->setSearchText("ye");
        m_filter->setSearchText("");
        QCOMPARE(resets.size(), 3);
        QCOMPARE(removals.size(), 0);
        QCOMPARE(insertions.size(), 0);
        QCOMPARE(announced, (QList<std::pair<bool, int>>{{true, 2}, {true, 1}, {false, 1}}));
        QCOMPARE(m_filter->rowCount(), 4);

        m_filter->setSearchText("Ｅ"); // full width, folds to "e"
        m_filter->setSearchText("e");  // another text, the same needle: nothing to filter again
        QCOMPARE(resets.size(), 4);
        QCOMPARE(m_filter->searchText(), QString("e"));
    }

    // The folded texts are kept per row: a change of the rows must not leave a row judged by
    // another row's text.
    void followsTheRowsAsTheyChange() {
        m_filter->setSearchText("the");
        QCOMPARE(shownNames(), QStringList({"Let It Be", "Yesterday"}));

        m_songs->move(0, 2); // さくら, Yesterday, Let It Be, 夜明け
        QCOMPARE(shownNames(), QStringList({"Yesterday", "Let It Be"}));
        m_songs->insert(0, {"Hey Jude", "THE BEATLES"});
        QCOMPARE(shownNames(), QStringList({"Hey Jude", "Yesterday", "Let It Be"}));
        m_songs->rename(1, "The Girl"); // was さくら
        QCOMPARE(shownNames(), QStringList({"Hey Jude", "The Girl", "Yesterday", "Let It Be"}));
        m_songs->rename(2, "Tomorrow"); // its artist still matches
        m_songs->remove(0);
        QCOMPARE(shownNames(), QStringList({"The Girl", "Tomorrow", "Let It Be"}));
        m_songs->reset({{"Blue", "Band"}, {"Them", ""}});
        QCOMPARE(shownNames(), QStringList({"Them"}));
    }

private:
    QStringList shownNames() const {
        QStringList names;
        for (int row = 0; row < m_filter->rowCount(); ++row)
            names << m_filter->index(row, 0).data(SongRows::NameRole).toString();
        return names;
    }

    std::unique_ptr<SongRows> m_songs;
    std::unique_ptr<SearchFilterModel> m_filter;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QTEST_GUILESS_MAIN(TestSearchFilterModel)
#include "tst_search_filter_model.moc"
