#include "app/app_settings.h"
#include "app/route_table.h"
#include "share/share_set.h"
#include "share/sharing.h"
#include "ui/page_key_press.h"
#include "ui/ui_fixture.h"
#include "views/view_song.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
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
    void followersKeyUsesTheLeadersSpelling();
    void followersGetTheLeadersCapoAndKey();

private:
    Sharing* sharing() const {
        return m_engine->singletonInstance<Sharing*>(qmlTypeId("Verlume.Screens", 1, 0, "Sharing"));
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
    // The colour of the veil a modal popup lays over the window; invalid while there is none.
    QColor veilColour() const {
        for (const QQuickItem* layer : m_window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (const QQuickItem* item : layer->childItems()) {
                // The popups themselves have no colour; their veils do.
                const QVariant colour = item->property("color");
                if (item->isVisible() && colour.isValid())
                    return colour.value<QColor>();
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
    auto* viewer = currentScreen()->findChild<ViewSong*>();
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
    // The QR code carries the code, after "#" so that it never leaves the phone.
    QCOMPARE(findItem(m_window, "shareQrCode")->property("text").toString(),
             share->addresses().first() + "#code=" + share->code());
    QVERIFY(share->addresses().first().endsWith(QStringLiteral(":%1/").arg(share->port())));
    QVERIFY(findItem(currentScreen(), "shareState"));
    STEP(click(findItem(m_window, "shareClose")));
    QTRY_VERIFY(!findItem(m_window, "shareDialog"));

    // A latecomer: the code again, sharing goes on; in the dark look the veil behind it darkens.
    appSettings().setDarkTheme(true);
    const QString code = share->code();
    const int port = share->port();
    STEP(click(findItem(currentScreen(), "shareShowCode")));
    QTRY_VERIFY(findItem(m_window, "shareCode"));
    QVERIFY(share->active());
    QCOMPARE(findItem(m_window, "shareCode")->property("text").toString(), "コード  " + code);
    QTRY_COMPARE(veilColour(), QColor(QStringLiteral("#99000000")));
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

    // Sharing again in the same run keeps the code; a new one is made only when asked for.
    const QString kept = code;
    // The port too, unless another program took it meanwhile (other tests share on it).
    QTcpServer probe;
    const bool portFree = probe.listen(QHostAddress::Any, quint16(port));
    probe.close();
    QVERIFY(share->start());
    QCOMPARE(share->code(), kept);
    if (portFree)
        QCOMPARE(share->port(), port);
    share->newCode();
    QVERIFY(share->active());
    QVERIFY(share->code() != kept);
    QVERIFY(ShareServer::isWellFormedCode(share->code()));
    share->stop();
    appSettings().setDarkTheme(false);
}

// The leader spells transposed chords with flats: a follower's own key is spelled so too, and
// "auto" follows where the song's first chord lands for that follower.
void TestSharing::followersKeyUsesTheLeadersSpelling() {
    const ShareSet set = ShareSet::seed(services());
    navigator().push(RouteName::viewPlaylistSong, set.viewerArgument(0));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QVERIFY(viewer);
    QTRY_COMPARE(viewer->sheet()->pageCount(), 2);

    // The first song opens on D (C moved +2): +1 on top lands on Eb, a flat key.
    for (const auto& [spelling, ownShift, slot] :
         {std::tuple{ChordSpelling::Sharps, 1, "A#/D"}, std::tuple{ChordSpelling::Flats, 1, "Bb/D"},
          std::tuple{ChordSpelling::Auto, 1, "Bb/D"}, std::tuple{ChordSpelling::Auto, 2, "B/D#"}}) {
        viewer->sheet()->setChordSpelling(int(spelling));
        const SharedPage page = Sharing::pageOf(viewer);
        QCOMPARE(page.keyChord, "D");
        const QJsonObject message =
            QJsonDocument::fromJson(sharedPageMessage(page, {.shift = ownShift})).object();
        QCOMPARE(message["rows"][1]["cells"][0][1].toString(), slot);
    }
    viewer->sheet()->setChordSpelling(int(ChordSpelling::Sharps));
}

// The set plays the fourth song with a capo at 3: the leader sends the capo, the key of the
// shapes and the song's chords, and a capo the leader picks in the key dialog reaches every
// follower, each still in its own capo and notation.
void TestSharing::followersGetTheLeadersCapoAndKey() {
    const ShareSet set = ShareSet::seed(services());
    navigator().push(RouteName::viewPlaylistSong, set.viewerArgument(3));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QVERIFY(viewer);
    QTRY_COMPARE(viewer->sheet()->pageCount(), 1);

    // The leader reads numbers with the sounding chord beside each shape: followers still get
    // the shapes by their letters, and name them as each of them reads.
    viewer->sheet()->setNotation(int(ChordNotation::Notation::Nashville));
    viewer->sheet()->setSoundingChords(true);
    const SharedPage page = Sharing::pageOf(viewer);
    QCOMPARE(page.page.rows[1].cells[0].slotTexts[0], "C");
    QCOMPARE(page.capo, ShareSet::fourthCapo);
    QCOMPARE(page.songCapo, 0);
    QCOMPARE(page.key.name(), "C");
    QStringList chords;
    for (const SongChord& chord : page.songChords)
        chords.append(chord.name);
    QCOMPARE(chords, (QStringList{"C", "F", "G7", "C#", "F#"}));

    Sharing* share = sharing();
    QVERIFY(share->start());
    QWebSocket leaderCapo;
    QWebSocket ownCapo;
    QHash<QWebSocket*, QJsonObject> last;
    for (QWebSocket* follower : {&leaderCapo, &ownCapo}) {
        connect(follower, &QWebSocket::textMessageReceived, this,
                [&last, follower](const QString& t) {
                    last[follower] = QJsonDocument::fromJson(t.toUtf8()).object();
                });
        follower->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(share->port())));
    }
    QTRY_COMPARE(leaderCapo.state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE(ownCapo.state(), QAbstractSocket::ConnectedState);
    leaderCapo.sendTextMessage(
        QStringLiteral(R"({"type":"hello","code":"%1"})").arg(share->code()));
    ownCapo.sendTextMessage(
        QStringLiteral(R"({"type":"hello","code":"%1","capo":1,"notation":"nashville"})")
            .arg(share->code()));
    const auto firstChord = [&last](QWebSocket* follower) {
        return last[follower]["rows"][1]["cells"][0][0].toString();
    };
    QTRY_COMPARE(firstChord(&leaderCapo), "C");
    QTRY_COMPARE(firstChord(&ownCapo), "1");
    QCOMPARE(last[&ownCapo]["capo"].toInt(), 1);
    QCOMPARE(last[&ownCapo]["key"].toString(), "D");

    // The leader moves to capo 1 in the key dialog: shapes in D for the one who follows it.
    viewer->setCapo(1);
    viewer->saveKey();
    QTRY_COMPARE(firstChord(&leaderCapo), "D");
    QCOMPARE(last[&leaderCapo]["capo"].toInt(), 1);
    QVERIFY2(last[&leaderCapo]["rows"][0]["t"].toString().contains("Capo 1: shapes in D"),
             qPrintable(last[&leaderCapo]["rows"][0]["t"].toString()));
    QCOMPARE(last[&ownCapo]["leaderCapo"].toInt(), 1);
    QCOMPARE(firstChord(&ownCapo), "1");

    // Diagrams in the leader's tuning, also when it changes between turns.
    ownCapo.sendTextMessage(R"({"type":"view","diagrams":true})");
    const auto tuning = [&last, &ownCapo] {
        return last[&ownCapo].value("diagrams").toObject().value("tuning").toString();
    };
    QTRY_COMPARE(tuning(), "Standard");
    appSettings().setTuning(QStringLiteral("DADGAD"));
    QTRY_COMPARE(tuning(), "DADGAD");
    appSettings().setTuning(QStringLiteral("Standard"));
    viewer->sheet()->setNotation(int(ChordNotation::Notation::Letters));
    viewer->sheet()->setSoundingChords(false);
    share->stop();
}

QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
