/*
 * Checks which language the program picks, which locale goes with it, and how the core's messages
 * read in both languages. Each test has a function of rows ending in _data, which Qt Test runs
 * first and then feeds row by row to the function of the same name. The first two tests only pass
 * values in and compare what comes back. The last one installs a language, which changes what
 * later calls return, so its rows hold functions to call and not finished strings.
 */
#include "db/storage_error.h"
#include "db/storage_messages.h"
#include "services/song_csv_transfer.h"
#include "services/song_file_transfer.h"
#include "util/app_language.h"
#include "util/safe_file.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>

using AppLanguage::Language;

// Rows keep their values by meta type, and std::function is not among Qt's built-in ones.
Q_DECLARE_METATYPE(std::function<QString()>)

class TestAppLanguage : public QObject {
    Q_OBJECT

private slots:
    // With an empty setting the list decides: its first entry that is Japanese or English wins,
    // and English is the answer when there is none.
    void resolve_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<Language>("expected");
        const Language ja = Language::Japanese;
        const Language en = Language::English;
        QTest::newRow("system Japanese") << QString() << QStringList{"ja-JP", "ja"} << ja;
        QTest::newRow("system English") << QString() << QStringList{"en-GB", "en"} << en;
        QTest::newRow("system C locale") << QString() << QStringList{"C"} << en;
        QTest::newRow("nothing known") << QString() << QStringList{} << en;
        QTest::newRow("French, then Japanese") << QString() << QStringList{"fr-FR", "ja"} << ja;
        QTest::newRow("French, English, Japanese")
            << QString() << QStringList{"fr", "en-US", "ja-JP"} << en;
        QTest::newRow("Japanese after English") << QString() << QStringList{"en-US", "ja"} << en;
        QTest::newRow("POSIX spelling") << QString() << QStringList{"ja_JP.UTF-8"} << ja;
        QTest::newRow("Jamaican is not Japanese") << QString() << QStringList{"jam", "ja"} << ja;
        QTest::newRow("setting over system") << "en" << QStringList{"ja-JP"} << en;
        QTest::newRow("setting Japanese") << "ja" << QStringList{"en-US"} << ja;
        // A setting that is neither language counts as no setting, so "de" does not lead to
        // English here: the list holds "ja" and Japanese is chosen.
        QTest::newRow("unknown setting follows system") << "de" << QStringList{"ja"} << ja;
    }
    void resolve() {
        QFETCH(QString, setting);
        QFETCH(QStringList, uiLanguages);
        QFETCH(Language, expected);
        QCOMPARE(AppLanguage::resolve(setting, uiLanguages), expected);
    }

    // Numbers and dates: the system's own way when it is of the chosen language.
    void locale_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("British English kept") << Language::English << "en_GB"
                                              << "en_GB";
        // A system locale of the other language is dropped whole, territory included: ja_JP gives
        // en_US, not an English locale for Japan.
        QTest::newRow("English on a Japanese system") << Language::English << "ja_JP"
                                                      << "en_US";
        QTest::newRow("Japanese on the C locale") << Language::Japanese << "C"
                                                  << "ja_JP";
        QTest::newRow("Japanese system") << Language::Japanese << "ja_JP"
                                         << "ja_JP";
    }
    void locale() {
        QFETCH(Language, language);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QCOMPARE(AppLanguage::locale(language, QLocale(system)).name(), expected);
    }

    // The core's messages come from its catalog once English is installed, and go back to the
    // texts as written when Japanese is; plural forms follow the count.
    void coreTexts_data() {
        QTest::addColumn<std::function<QString()>>("make");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("japanese");
        using Make = std::function<QString()>;
        // Sets only the two counts; the other fields of the result keep their defaults.
        const auto summary = [](int added, int notRead) {
            SongFileTransfer::ImportResult result;
            result.added = added;
            result.filesNotRead = notRead;
            return result.summary();
        };
        QTest::newRow("summary, one each")
            << Make([=] { return summary(1, 1); }) << "1 song added, 1 file not imported"
            << "1 曲を追加、1 ファイルは読み込んでいません";
        // Each count picks its own plural form, and in English zero takes the plural: "0 files".
        // The Japanese text has one form for all counts.
        QTest::newRow("summary, several")
            << Make([=] { return summary(3, 0); }) << "3 songs added, 0 files not imported"
            << "3 曲を追加、0 ファイルは読み込んでいません";
        QTest::newRow("column message")
            << Make(&SongCsvTransfer::columnMessage)
            << "A row does not have the four columns ID, SONG NAME, ARTIST NAME, SCORE."
            << "ID,曲名,アーティスト名,楽譜の４列になってません。";
        QTest::newRow("busy database")
            << Make([] {
                   return StorageMessages::forFailure(
                       StorageError("busy", {}, StorageError::Cause::Busy), true);
               })
            << "Could not save: another program is using the database."
            << "データベースが他のプログラムで使用中のため、保存できませんでした。";
        // The cause is Other, so it does not name the disk; 13 is SQLite's result code for a full
        // database or disk.
        QTest::newRow("SQLite's full disk") << Make([] {
            return StorageMessages::reasonOf(
                StorageError("database or disk is full", {}, StorageError::Cause::Other, 13));
        }) << "the disk is full"
                                            << "ディスクの空き容量が足りません";
        QTest::newRow("C library's reason")
            << Make([] { return SafeFile::systemReason(ENOENT); }) << "no such file or folder"
            << "ファイルまたはフォルダがありません";
        // 0 is no error code of the C library, so the general text has to come back and not an
        // empty one.
        QTest::newRow("unknown C library error")
            << Make([] { return SafeFile::systemReason(0); }) << "unknown error"
            << "原因不明のエラー";
        // The directory is new and empty, so the file cannot exist; it is removed when the
        // function returns, after the read.
        QTest::newRow("a missing file read") << Make([] {
            QTemporaryDir dir;
            return SafeFile::read(dir.filePath("none.csv"), 100).reason;
        }) << "no such file or folder"
                                             << "ファイルまたはフォルダがありません";
        // The reason is built inside the function too, so it is translated in the same language as
        // the sentence around it.
        QTest::newRow("write failure")
            << Make([] {
                   return SafeFile::failureMessage("/x/songs.csv", SafeFile::diskFullReason());
               })
            << "Could not write /x/songs.csv (the disk is full)"
            << "書き出せませんでした: /x/songs.csv（ディスクの空き容量が足りません）";
    }
    void coreTexts() {
        QFETCH(std::function<QString()>, make);
        QFETCH(QString, english);
        QFETCH(QString, japanese);
        // Each text is made after the install, since it is translated when it is built. Installing
        // Japanese second also shows that English is really taken away again, and the next row
        // starts by installing English, so rows do not depend on each other.
        AppLanguage::install(Language::English);
        QCOMPARE(make(), english);
        AppLanguage::install(Language::Japanese);
        QCOMPARE(make(), japanese);
    }
};

QTEST_GUILESS_MAIN(TestAppLanguage)
#include "tst_app_language.moc"
