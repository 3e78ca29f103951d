#include "util/app_language.h"

#include <QTest>

using AppLanguage::Language;

class TestAppLanguage : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("unknown setting follows system") << "de" << QStringList{"ja"} << ja;
    }
    void resolve() {
        QFETCH(QString, setting);
        QFETCH(QStringList, uiLanguages);
        QFETCH(Language, expected);
        QCOMPARE(AppLanguage::resolve(setting, uiLanguages), expected);
    }
};

QTEST_GUILESS_MAIN(TestAppLanguage)
#include "tst_app_language.moc"
