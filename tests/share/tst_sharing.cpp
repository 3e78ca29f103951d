#include "app/route_table.h"
#include "share/share_set.h"
#include "share/sharing.h"
#include "ui/page_key_press.h"
#include "ui/ui_fixture.h"
#include "views/view_playlist_song.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

// The leader's window: the app-bar switch, its dialog, and the pages a follower receives while
// the leader turns pages and songs with the page keys.
class TestSharing : public AppWindowTest {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Hover as on a desktop, also on the offscreen platform.
        qputenv("QT_QUICK_CONTROLS_HOVER_ENABLED", "1");
        openAppWindow(QSize(900, 600));
    }
    void shareFromTheViewerAndFollowTheSet();

private:
    Sharing* sharing() const {
        return m_engine->singletonInstance<Sharing*>(qmlTypeId("Verlume", 1, 0, "Sharing"));
    }
    // The text of the window's tooltip while it is shown.
    QString shownToolTip() const {
        for (const QQuickItem* layer : m_window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (const QQuickItem* item : layer->childItems()) {
                if (item->isVisible() && item->parent() &&
                    item->parent()->inherits("QQuickToolTip"))
                    return item->parent()->property("text").toString();
            }
        }
        return {};
    }
    bool screenIs(const QString& name) const {
        return currentScreen() && currentScreen()->objectName() == name;
    }
};

void TestSharing::shareFromTheViewerAndFollowTheSet() {
    Sharing* share = sharing();
    QVERIFY(share);
    // Off at every start.
    QVERIFY(!share->active());

    const ShareSet set = ShareSet::seed(services());
    navigator().push(RouteName::viewPlaylistSong, set.viewerArgument(0));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    auto* viewer = currentScreen()->findChild<ViewPlaylistSong*>();
    QVERIFY(viewer);
    QTRY_COMPARE(viewer->sheet()->pageCount(), 2);
    QVERIFY(!findItem(currentScreen(), "shareState"));

    STEP(click(findItem(currentScreen(), "shareButton")));
    QTRY_VERIFY(share->active());
    QQuickItem* dialogCode = nullptr;
    QTRY_VERIFY((dialogCode = findItem(m_window, "shareCode")));
    QCOMPARE(dialogCode->property("text").toString(), "コード  " + share->code());
    QVERIFY(!share->addresses().isEmpty());
    QCOMPARE(findItem(m_window, "shareAddress")->property("text").toString(),
             share->addresses().first());
    QCOMPARE(findItem(m_window, "shareQrCode")->property("text").toString(),
             share->addresses().first());
    QVERIFY(share->addresses().first().endsWith(QStringLiteral(":%1/").arg(share->port())));
    QVERIFY(findItem(currentScreen(), "shareState"));
    STEP(click(findItem(m_window, "shareClose")));
    QTRY_VERIFY(!findItem(m_window, "shareDialog"));

    QWebSocket follower;
    QList<QJsonObject> received;
    connect(&follower, &QWebSocket::textMessageReceived, this, [&](const QString& text) {
        received.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    follower.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(share->port())));
    QTRY_COMPARE(follower.state(), QAbstractSocket::ConnectedState);
    follower.sendTextMessage(
        QStringLiteral(R"({"type":"hello","code":"%1","shift":0})").arg(share->code()));
    const auto lastPage = [&received] {
        return received.isEmpty() ? QJsonObject() : received.last();
    };
    QTRY_COMPARE(lastPage()["type"].toString(), "page");
    QCOMPARE(share->followerCount(), 1);
    QCOMPARE(lastPage()["song"].toString(), "First");
    QCOMPARE(lastPage()["artist"].toString(), "The Band");
    QCOMPARE(lastPage()["shift"].toInt(), 2);
    QCOMPARE(lastPage()["page"].toInt(), 1);
    QCOMPARE(lastPage()["pages"].toInt(), 2);
    QCOMPARE(lastPage()["next"].toString(), "");
    // The leader's +2 is in the chords already.
    QCOMPARE(lastPage()["rows"][1]["cells"][0][1].toString(), "A/C#");

    // The page keys: the next page, then the next song.
    pressPageKey(m_window, Qt::Key_PageDown);
    QTRY_COMPARE(lastPage()["page"].toInt(), 2);
    QCOMPARE(lastPage()["song"].toString(), "First");
    QTRY_COMPARE(lastPage()["next"].toString(), "Second");
    pressPageKey(m_window, Qt::Key_PageDown);
    QTRY_COMPARE(lastPage()["song"].toString(), "Second");
    QCOMPARE(lastPage()["page"].toInt(), 1);
    QCOMPARE(lastPage()["shift"].toInt(), 0);
    QCOMPARE(lastPage()["rows"][0]["cells"][0][0].toString(), "D");

    // The second press stops sharing; the follower hears it before the connection ends. The
    // pointer comes to the switch first, as a hand's does, so its tip is on its way.
    QQuickItem* shareButton = findItem(currentScreen(), "shareButton");
    QVERIFY(shareButton);
    QTest::mouseMove(m_window,
                     shareButton->mapToScene(shareButton->boundingRect().center()).toPoint());
    QTRY_VERIFY(shareButton->property("hovered").toBool());
    STEP(click(shareButton));
    QTRY_VERIFY(!share->active());
    QTRY_COMPARE(follower.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(lastPage()["type"].toString(), "stopped");
    QVERIFY(!findItem(m_window, "shareDialog"));
    QVERIFY(!findItem(currentScreen(), "shareState"));
    // The pointer is still on the switch: its tip names what the next press does.
    QTRY_COMPARE(shownToolTip(), "ブラウザーで共有");
}

QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
