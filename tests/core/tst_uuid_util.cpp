/*
 * Draws a thousand ids one after another and checks that each has the version 4 form and that none
 * comes twice.
 */
#include "util/uuid_util.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestUuidUtil : public QObject {
    Q_OBJECT

private slots:
    void versionFourLowerCaseText() {
        static const QRegularExpression form(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            const QString id = UuidUtil::createUuid();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // A repeated id would leave the set smaller than the number of rounds.
        QCOMPARE(seen.size(), 1000);
    }
};

QTEST_GUILESS_MAIN(TestUuidUtil)
#include "tst_uuid_util.moc"
