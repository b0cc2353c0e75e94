// The client's mouse pad against the real pointer server on an X server of
// its own: what the pad's touch area, bars and keys send shows on the unit's
// desktop as the overlay's place, the real pointer and the keys held down.

#include "CMousePadWidget.h"
#include "MouseXProbe.h"
#include "TestEnv.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

class tst_MousePad : public QObject
{
    Q_OBJECT

private:
    TestEnv mcEnv;
    MouseXProbe *mpProbe = nullptr;
    QProcess *mpServer = nullptr;
    CMousePadWidget *mpPad = nullptr;

    QList<QRect> overlays() const { return mpProbe->viewableWindowsOf(mpServer->processId()); }
    QList<QPoint> corners() const
    {
        QList<QPoint> lst;
        for (const QRect &r : overlays())
            lst << r.topLeft();
        return lst;
    }
    CWidgetMouseMove *area() const { return mpPad->mpMouseMove; }
    void moveOnArea(const QPoint &oAt)
    {
        QMouseEvent oEvent(QEvent::MouseMove, oAt, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area(), &oEvent);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void handshakeScalesTheArea();
    void edgesOfTheDesktop();
    void firstMouseMoveWaits();
    void barsClick();
    void keysOfThePanel();
    void nameWithMarkupCharacters();
    void disconnectEndsTheOverlay();
};

void tst_MousePad::initTestCase()
{
    const QString strDisplay = mcEnv.startXvfb();
    QVERIFY(!strDisplay.isEmpty());
    mpProbe = new MouseXProbe(strDisplay);
    QVERIFY(mpProbe->isOpen());
    mpServer = mcEnv.startProgram(QStringLiteral("NUVMouseServer"));
    QVERIFY(TestEnv::waitForPort(CMousePadWidget::snPort, 20000));
}

void tst_MousePad::init()
{
    mpProbe->warpPointer(QPoint(5, 5));
    mpPad = new CMousePadWidget(nullptr);
    QVERIFY(mpPad->ConnectToServer(QStringLiteral("127.0.0.1")));
    mpPad->SendHandShakeCommand(QStringLiteral("Pia"));
    // The handshake reply gives the unit's desktop of 1920 by 1080.
    QTRY_VERIFY_WITH_TIMEOUT(area()->mfRemoteWidth == 1920.0f && area()->mfRemoteHeight == 1080.0f, 10000);
}

void tst_MousePad::cleanup()
{
    delete mpPad;
    mpPad = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(overlays().isEmpty(), 10000);
}

void tst_MousePad::cleanupTestCase()
{
    delete mpProbe;
}

void tst_MousePad::handshakeScalesTheArea()
{
    QCOMPARE(area()->mfRatioX, 1920.0f / 520.0f);
    QCOMPARE(area()->mfRatioY, 1080.0f / 345.0f);
    // (10, 10) on the pad is (36.9231, 31.3043) on the unit.
    area()->SendMouseMessage(QPoint(10, 10));
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(36, 31)});
}

void tst_MousePad::edgesOfTheDesktop()
{
    area()->SendMouseMessage(QPoint(10, 10));
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(36, 31)});
    area()->SendMouseMessage(QPoint(-20, 0));   // past the left edge: undone
    area()->SendMouseMessage(QPoint(600, 0));   // past the right edge: kept, not sent
    area()->SendMouseMessage(QPoint(-100, 0));  // back inside from out there
    const double dRatio = 1920.0 / 520.0;
    const int nX = int(10 * double(float(dRatio)) + 600 * double(float(dRatio)) - 100 * double(float(dRatio)));
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(nX, 31)});
    QCOMPARE(nX, 1883);
}

void tst_MousePad::firstMouseMoveWaits()
{
    moveOnArea(QPoint(50, 50));
    QVERIFY(!area()->mbMoveReady);
    QTRY_VERIFY(area()->mbMoveReady);
    // The whole way from the last relayed point (the origin) goes out.
    moveOnArea(QPoint(60, 70));
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(221, 219)});
}

void tst_MousePad::barsClick()
{
    area()->SendMouseMessage(QPoint(100, 100));
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(369, 313)});

    // The right bar clicks on the way down and up; the overlay hides.
    QTest::mousePress(area()->mpRightClick, Qt::LeftButton);
    QTest::mouseRelease(area()->mpRightClick, Qt::LeftButton);
    QVERIFY(area()->vMouseRightClickFlag);
    QTRY_VERIFY(overlays().isEmpty());

    // The next left bar press is a tap there, which brings the overlay back.
    QTest::mousePress(area()->mpLeftClick, Qt::LeftButton);
    QVERIFY(!area()->vMouseRightClickFlag);
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(369, 313)});
    QTRY_COMPARE(mpProbe->pointer(), QPoint(367, 311));
    QTest::mouseRelease(area()->mpLeftClick, Qt::LeftButton);

    // The one after it holds the button: a drag, so the pointer follows.
    QTest::mousePress(area()->mpLeftClick, Qt::LeftButton);
    area()->SendMouseMessage(QPoint(10, 0));
    QTRY_COMPARE(mpProbe->pointer(), QPoint(404, 311));
    QTest::mouseRelease(area()->mpLeftClick, Qt::LeftButton);
    area()->SendMouseMessage(QPoint(10, 0));
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(443, 313)});
    QCOMPARE(mpProbe->pointer(), QPoint(404, 311));
}

void tst_MousePad::keysOfThePanel()
{
    // Shift and "a": held on the unit as right Shift (62) and A (38).
    QTest::keyPress(mpPad, Qt::Key_Shift);
    QTest::keyPress(mpPad, Qt::Key_A);
    QTRY_VERIFY(mpProbe->keysDown().contains(62) && mpProbe->keysDown().contains(38));
    QTest::keyRelease(mpPad, Qt::Key_A);
    QTest::keyRelease(mpPad, Qt::Key_Shift);
    QTRY_VERIFY(!mpProbe->keysDown().contains(62) && !mpProbe->keysDown().contains(38));

    // Tab is a key for the unit (23), not a focus move on the panel.
    QTest::keyPress(mpPad, Qt::Key_Tab);
    QTRY_VERIFY(mpProbe->keysDown().contains(23));
    QTest::keyRelease(mpPad, Qt::Key_Tab);
    QTRY_VERIFY(!mpProbe->keysDown().contains(23));
    QCOMPARE(mpPad->WireKeyCode(Qt::Key_Exclam), 49);
    QCOMPARE(mpPad->WireKeyCode(Qt::Key_F12), -1040);
}

void tst_MousePad::nameWithMarkupCharacters()
{
    // The name reaches the server as text: its tag is wider than an empty one.
    mpPad->SendHandShakeCommand(QStringLiteral("R&D <Lab>"));
    area()->SendMouseMessage(QPoint(10, 10));
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(36, 31)});
    QTRY_VERIFY(overlays().first().width() > 41 + 40);
}

void tst_MousePad::disconnectEndsTheOverlay()
{
    area()->SendMouseMessage(QPoint(10, 10));
    QTRY_COMPARE(corners(), QList<QPoint>{QPoint(36, 31)});
    mpPad->DisconnectFrmServer();
    QTRY_VERIFY(overlays().isEmpty());
    QVERIFY(!mpPad->mpSocket);
}

QTEST_MAIN(tst_MousePad)

#include "tst_mousepad.moc"
