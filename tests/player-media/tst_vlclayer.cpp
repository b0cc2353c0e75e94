// The player layer over real libvlc: states in order, the list going on item
// after item, item changes named by their own location, and an RTSP location
// whose relay cannot reach a server ending in the Error state.
#include "PlayerPeers.h"
#include "TestEnv.h"
#include "VlcInstance.h"
#include "VlcMedia.h"
#include "VlcMediaList.h"
#include "VlcMediaListPlayer.h"
#include "VlcMediaPlayer.h"
#include "VlcRelay.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

// The tests share only the two clips and the arguments. Each builds its own instance and players
// on the stack, so no state of libvlc objects carries over from one test to the next.
class TestVlcLayer : public QObject
{
    Q_OBJECT

private:
    TestEnv moEnv;
    QString mstrClipA, mstrClipB;
    const QStringList mlstArgs = {QStringLiteral("--no-video-title-show"), QStringLiteral("--rtsp-timeout=2"),
                                  QStringLiteral("--qt-video-autoresize=1")};

private slots:
    void initTestCase()
    {
        // The clips are short so that the list can play through both of them within the time
        // limits of listPlaysItemAfterItem().
        mstrClipA = moEnv.path(QStringLiteral("a.mp4"));
        mstrClipB = moEnv.path(QStringLiteral("b.mp4"));
        QVERIFY(makeClip(mstrClipA, 2));
        QVERIFY(makeClip(mstrClipB, 2));
    }

    void instanceTakesThePlayersArguments()
    {
        // "--qt-..." belongs to VLC's own interface; libvlc would refuse it.
        VlcInstance oInstance(mlstArgs);
        QVERIFY(oInstance.status());
        QCOMPARE(oInstance.rtspTimeout(), 2);
    }

    void listPlaysItemAfterItem()
    {
        VlcInstance oInstance(mlstArgs);
        VlcMediaListPlayer oListPlayer(&oInstance);
        VlcMediaList oList(&oInstance);
        const QString strA = QUrl::fromLocalFile(mstrClipA).toString();
        const QString strB = QUrl::fromLocalFile(mstrClipB).toString();
        // The second argument tells how the first is read: false goes with a location such as a
        // file or rtsp URL, true with a plain path as in missingFileIsAnError().
        oList.addMedia(new VlcMedia(strA, false, &oInstance));
        oList.addMedia(new VlcMedia(strB, false, &oInstance));
        VlcMediaPlayer *pPlayer = oListPlayer.mediaPlayer();
        QList<int> lstStates;
        QStringList lstItems;
        connect(pPlayer, &VlcMediaPlayer::stateChanged, this, [&]() { lstStates.append(pPlayer->state()); });
        // The signal carries the raw libvlc handle. getMediaUrl() turns it back into the location
        // the item was added with, so the list can be compared by name and order.
        connect(pPlayer, &VlcMediaPlayer::mediaChanged, this,
                [&](libvlc_media_t *pMedia) { lstItems.append(oListPlayer.getMediaUrl(pMedia)); });
        QSignalSpy oPositions(pPlayer, &VlcMediaPlayer::positionChanged);
        oListPlayer.setMediaList(&oList);
        oListPlayer.play();
        pPlayer->play();   // as the stream player does: no second open
        // The exact list also catches a second open: the items would then read A, A, B and never
        // match.
        QTRY_COMPARE_WITH_TIMEOUT(lstItems, QStringList({strA, strB}), 30000);
        // The item list is complete as soon as the second clip starts. Only the second Ended shows
        // that it was also played to its end.
        QTRY_VERIFY_WITH_TIMEOUT(lstStates.count(Vlc::Ended) == 2, 30000);
        QVERIFY(lstStates.indexOf(Vlc::Playing) < lstStates.indexOf(Vlc::Ended));
        QVERIFY(!lstStates.contains(Vlc::Error));
        QVERIFY(oPositions.count() > 0);
        // Past the end of the list nothing more is played.
        oListPlayer.next();
        // qWait() keeps the event loop running, so an item change that arrives late would still be
        // counted.
        QTest::qWait(300);
        QCOMPARE(lstItems.size(), 2);

        // A stop is told once, and a second stop tells nothing.
        lstStates.clear();
        oListPlayer.previous();
        // The stop must meet a running play. The states on the way there are then cleared, so that
        // the list holds only what the two stops report.
        QTRY_VERIFY_WITH_TIMEOUT(lstStates.contains(Vlc::Playing), 30000);
        lstStates.clear();
        pPlayer->stop();
        pPlayer->stop();
        QTest::qWait(300);
        QCOMPARE(lstStates, QList<int>({Vlc::Stopped}));
        QCOMPARE(pPlayer->state(), Vlc::Stopped);
    }

    void missingFileIsAnError()
    {
        VlcInstance oInstance(mlstArgs);
        VlcMediaPlayer oPlayer(&oInstance);
        VlcMedia oMedia(moEnv.path(QStringLiteral("none.mp4")), true, &oInstance);
        oPlayer.open(&oMedia);
        // open() only starts the work and the failure is reported later, so the state is polled.
        QTRY_COMPARE_WITH_TIMEOUT(oPlayer.state(), Vlc::Error, 20000);
    }

    void relayWithoutServerIsAnError()
    {
        // A port nobody answers on (listening socket closed again).
        quint16 nPort = 0;
        {
            QTcpServer oServer;
            // Without a port given, the system picks a free one. Its number is read before the end
            // of the block closes the socket.
            QVERIFY(oServer.listen(QHostAddress::LocalHost));
            nPort = oServer.serverPort();
        }
        VlcInstance oInstance(mlstArgs);
        VlcMediaListPlayer oListPlayer(&oInstance);
        VlcMediaList oList(&oInstance);
        const QString strLocation = QStringLiteral("rtsp://127.0.0.1:%1/demo.sdp").arg(nPort);
        VlcMedia *pMedia = new VlcMedia(strLocation, false, &oInstance);
        QVERIFY(pMedia->isRelayed());
        // The item keeps its original location although it is relayed, and the item change below
        // is expected under that same name.
        QCOMPARE(pMedia->currentLocation(), strLocation);
        oList.addMedia(pMedia);
        QStringList lstItems;
        connect(oListPlayer.mediaPlayer(), &VlcMediaPlayer::mediaChanged, this,
                [&](libvlc_media_t *p) { lstItems.append(oListPlayer.getMediaUrl(p)); });
        oListPlayer.setMediaList(&oList);
        oListPlayer.play();
        QTRY_COMPARE_WITH_TIMEOUT(lstItems, QStringList({strLocation}), 10000);
        // The relay may have failed already by the time this line runs, so the Error state is
        // accepted in place of a running relay.
        QVERIFY(pMedia->relay()->isRunning() || oListPlayer.mediaPlayer()->state() == Vlc::Error);
        QTRY_COMPARE_WITH_TIMEOUT(oListPlayer.mediaPlayer()->state(), Vlc::Error, 20000);
        // A relay must not outlive the play it served: once Error is reported, it has ended.
        QVERIFY(!pMedia->relay()->isRunning());
    }
};

QTEST_MAIN(TestVlcLayer)
#include "tst_vlclayer.moc"
