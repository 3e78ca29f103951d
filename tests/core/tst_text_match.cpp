/*
 * Checks a text search that ignores letter case, character width and the difference between
 * hiragana and katakana. Each data row gives a stored text, a typed text and whether the second
 * should be found in the first. The test folds both texts before comparing them.
 */
#include "util/text_match.h"

#include <QtTest>

class TestTextMatch : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with matching() by the _data suffix and runs that once per row; column
    // names and types must agree with its QFETCH lines.
    void matching_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");

        QTest::newRow("case") << "The Beatles"
                              << "beatLES" << true;
        QTest::newRow("middle of a word") << "Let It Be"
                                          << "t it" << true;
        QTest::newRow("full-width letters typed") << "ABC Band"
                                                  << "ａｂｃ" << true;
        QTest::newRow("full-width letters stored") << "ＡＢＣ"
                                                   << "abc" << true;
        QTest::newRow("full-width digits") << "Song 2"
                                           << "２" << true;
        QTest::newRow("hiragana finds katakana") << "サクラ"
                                                 << "さくら" << true;
        QTest::newRow("katakana finds hiragana") << "さくら"
                                                 << "サク" << true;
        QTest::newRow("half-width katakana") << "さくら"
                                             << "ｻｸﾗ" << true;
        // Half-width kana write the voiced mark as its own character, so six typed characters must
        // match four stored ones: ｶ and ﾞ become ガ.
        QTest::newRow("voiced half-width katakana") << "ガーデン"
                                                    << "ｶﾞｰﾃﾞﾝ" << true;
        QTest::newRow("small kana") << "ちょっと"
                                    << "チョッ" << true;
        QTest::newRow("iteration mark") << "みすゞ"
                                        << "ミスヾ" << true;
        // The ends of the hiragana block and the unvoiced iteration mark fold as their
        // neighbours do.
        QTest::newRow("first hiragana, small a") << "ァイ"
                                                 << "ぁい" << true;
        // ゖ (U+3096) and ヶ (U+30F6) lie 0x60 apart, like the other pairs; a range ending one short
        // fails here.
        QTest::newRow("last hiragana, small ke") << "ヶ月"
                                                 << "ゖ月" << true;
        QTest::newRow("iteration mark, unvoiced") << "こゝろ"
                                                  << "コヽロ" << true;
        QTest::newRow("kanji untouched") << "夜明けの街"
                                         << "夜明け" << true;
        QTest::newRow("empty text finds everything") << "Anything"
                                                     << "" << true;
        QTest::newRow("no match") << "The Beatles"
                                  << "stones" << false;
        // Folding must keep the voiced mark, or カ and ガ would match.
        QTest::newRow("voiced differs from unvoiced") << "カード"
                                                      << "ガード" << false;
        QTest::newRow("longer than the stored text") << "ab"
                                                     << "abc" << false;
    }
    void matching() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        // Order matters: swapped, "Let It Be" would be sought inside "t it".
        QCOMPARE(TextMatch::containsFolded(TextMatch::fold(stored), TextMatch::fold(typed)), found);
    }
};

QTEST_GUILESS_MAIN(TestTextMatch)
#include "tst_text_match.moc"
