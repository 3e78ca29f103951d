/*
 * Runs the translation check as a separate program over small files written to a temporary folder,
 * then compares its exit code and the lines it prints with what each case expects. Cases write
 * their input first and then start the check, so they test only its command line and its standard
 * output. Each case has a temporary folder of its own, so no file left by one can show up in
 * another's list.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The check over small sources: what it must report, and what it must leave alone.
class TestTranslationCheck : public QObject {
    Q_OBJECT

private:
    // Returns void because QVERIFY leaves the enclosing function with a bare return when it fails.
    static void write(const QString& path, const QByteArray& content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Runs the check over `dir` and returns its exit code and the faults it listed.
    static std::pair<int, QStringList> check(const QStringList& arguments) {
        QProcess run;
        // Both macros must expand to string literals at compile time, since QStringLiteral takes
        // nothing else.
        run.start(QStringLiteral(TRANSLATION_CHECK),
                  QStringList{QStringLiteral("--lupdate"), QStringLiteral(LUPDATE)} + arguments);
        // False on a timeout and also when the program could not be started. The -1 matters: the
        // empty list alone would look like a run without faults, but no case expects that status.
        if (!run.waitForFinished(60000))
            return {-1, {}};
        const QString output = QString::fromUtf8(run.readAllStandardOutput());
        // Without SkipEmptyParts, no output would split into one empty string instead of an empty
        // list, and a final newline would add an empty entry.
        return {run.exitCode(), output.split(u'\n', Qt::SkipEmptyParts)};
    }

private slots:
    void sources_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("faults");

        // The bare 日本語 passes because sources() puts that word in non_texts.txt. The apostrophe in
        // "it's " must not open a single-quoted string, nor the escaped quotes end the marked one.
        QTest::newRow("qml: marked, in comments, listed as no text")
            << "Page.qml"
            << QByteArray("import QtQuick\n"
                          "// \"コメント\" is no text\n"
                          "Item {\n"
                          "    /* \"これも\" */\n"
                          "    property string a: qsTr(\"保存\")\n"
                          "    property string b: qsTr(\"コード\", \"chords\")\n"
                          "    property string c: \"日本語\"\n"
                          "    property string d: \"it's \" + qsTr(\"は\\\"い\\\"\")\n"
                          "}\n")
            << QStringList();
        QTest::newRow("qml: plain literals, double, single and template quotes")
            << "Page.qml"
            << QByteArray("import QtQuick\n"
                          "Item {\n"
                          "    property string a: \"削除\"\n"
                          "    property string b: '閉じる'\n"
                          "    property string c: qsTr(\"曲「\") + \"%1」\"\n"
                          "    property string d: `はい`\n"
                          "}\n")
            << QStringList{"Page.qml:3: not marked for translation: 削除",
                           "Page.qml:4: not marked for translation: 閉じる",
                           "Page.qml:5: not marked for translation: %1」",
                           "Page.qml:6: not marked for translation: はい"};
        // Quote characters that open no string: the digit separator in 1'000 and the escaped
        // double quote in a character literal. A reader misled by either would take the code after
        // it for text. 二行目 stands a line below its translate call and is still covered by it.
        QTest::newRow("c++: joined literals, escapes, character literals, noop marks")
            << "view.cpp"
            << QByteArray("#include <QCoreApplication>\n"
                          "int n = 1'000;\n"
                          "constexpr char16_t first = u'ぁ';\n"
                          "const char* section = \"^(?:サビ|間奏)$\";\n"
                          "char16_t q = u'\\\"'; // a quote, \"not\" a string\n"
                          "// 保存 \"x\"\n"
                          "QString a() { return QCoreApplication::translate(\"V\", \"一行目。\"\n"
                          "                                                 \"二行目\\n\"); }\n"
                          "const char* b = QT_TRANSLATE_NOOP(\"Routes\", \"曲の追加\");\n"
                          "// QStringLiteral(\"コメント\")\n")
            << QStringList();
        QTest::newRow("c++: unmarked, raw and a half of a joined text")
            << "view.cpp"
            << QByteArray("#include <QString>\n"
                          "QString a = QStringLiteral(\"見つかりません\");\n"
                          "QString b = QString::fromUtf8(R\"(「%1」)\");\n"
                          "QString c = QString(\"前半\") + QCoreApplication::translate(\"V\",\n"
                          "    \"後半\");\n")
            << QStringList{"view.cpp:2: not marked for translation: 見つかりません",
                           "view.cpp:3: not marked for translation: 「%1」",
                           "view.cpp:4: not marked for translation: 前半"};
    }

    void sources() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, faults);
        QTemporaryDir dir;
        write(dir.filePath(file), content);
        write(dir.filePath("non_texts.txt"), "# a language named in itself\n日本語\n");
        const auto [status, listed] =
            check({"--root", dir.path(), "--non-texts", dir.filePath("non_texts.txt")});
        // Compared before the status, because QCOMPARE ends the test at the first mismatch and the
        // list tells more. The order of the faults counts too.
        QCOMPARE(listed, faults);
        // The status does not count faults: the row with four expects 1, as does the one with
        // three.
        QCOMPARE(status, faults.isEmpty() ? 0 : 1);
    }

    // Unfinished entries fail, also in plural forms; finished and obsolete ones do not.
    void catalogs() {
        QTemporaryDir dir;
        write(dir.filePath("done.ts"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
              "<TS version=\"2.1\" language=\"en_US\" sourcelanguage=\"ja_JP\">\n"
              "<context><name>A</name>\n"
              "<message><source>保存</source><translation>Save</translation></message>\n"
              "<message><source>旧</source><translation type=\"vanished\">Old</translation>"
              "</message>\n"
              "<message numerus=\"yes\"><source>%n 曲</source><translation>"
              "<numerusform>%n song</numerusform><numerusform>%n songs</numerusform>"
              "</translation></message>\n"
              "</context>\n</TS>\n");
        // The plural entry has one form filled in and one empty, and is listed once, not once per
        // form.
        write(dir.filePath("open.ts"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
              "<TS version=\"2.1\" language=\"en_US\" sourcelanguage=\"ja_JP\">\n"
              "<context><name>B</name>\n"
              "<message><source>閉じる</source><translation type=\"unfinished\"></translation>"
              "</message>\n"
              "<message numerus=\"yes\"><source>%n 人</source>"
              "<translation type=\"unfinished\"><numerusform>%n player</numerusform>"
              "<numerusform></numerusform></translation></message>\n"
              "</context>\n</TS>\n");
        // Not const, since std::tie assigns the second run's result to the same two names.
        auto [status, listed] = check({"--ts", dir.filePath("done.ts")});
        QCOMPARE(listed, QStringList());
        QCOMPARE(status, 0);
        std::tie(status, listed) =
            check({"--ts", dir.filePath("done.ts"), dir.filePath("open.ts")});
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(listed, (QStringList{"open.ts: unfinished (B): 閉じる",
                                      "open.ts: unfinished (B): %n 人"}));
        QCOMPARE(status, 1);
    }

    // A text marked after the catalog was last updated has no translation: it fails until the
    // catalog holds it, and an entry kept only as vanished does not count.
    void catalogsHoldEveryMarkedText() {
        QTemporaryDir dir;
        write(dir.filePath("Page.qml"), "import QtQuick\nItem {\n"
                                        "    property string a: qsTr(\"保存\")\n"
                                        "    property string b: qsTr(\"閉じる\")\n}\n");
        // The context is named Page because qsTr takes its context from the QML file's name
        // without the extension.
        write(dir.filePath("page.ts"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
              "<TS version=\"2.1\" language=\"en_US\" sourcelanguage=\"ja_JP\">\n"
              "<context><name>Page</name>\n"
              "<message><source>保存</source><translation>Save</translation></message>\n"
              "<message><source>閉じる</source><translation type=\"vanished\">Close"
              "</translation></message>\n"
              "</context>\n</TS>\n");
        const auto [status, listed] =
            check({"--root", dir.path(), "--folders", "Page.qml", "--ts", dir.filePath("page.ts")});
        // 保存 has a finished entry and is not listed; 閉じる has only the vanished one.
        QCOMPARE(listed, QStringList{"not in page.ts (Page): 閉じる"});
        QCOMPARE(status, 1);
    }
};

QTEST_GUILESS_MAIN(TestTranslationCheck)
#include "tst_translation_check.moc"
