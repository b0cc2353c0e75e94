/*
 * Serves one client from its first bytes to its close. Arriving bytes go through readRecords,
 * where the gate judges the opening and the framer cuts out records; handleRecord passes each to
 * ParsingXml, whose signals make the overlay inject the input, and an acknowledgement follows. Two
 * flags steer this path: mbPaused holds reading back while replies pile up, and mbGone stops it
 * once the peer has left. Both constructors must have the socket and the overlay in place before
 * setUp connects them.
 */
#include "mythread.h"

#include "CConnectionLimit.h"
#include "CSocketRead.h"
#include "CSocketWrite.h"

#include "CKeyTable.h"
#include "CMouseParser.h"
#include "MouseRecordType.h"
#include "label.h"

#include <QDebug>
#include <QTcpSocket>

MyThread::MyThread(Label *pLabel, int nDeskTopWidth, int nDeskTopHeight, qintptr nSocketDescriptor,
                   QObject *parent)
    : QThread(parent)
    , socketDescriptor(nSocketDescriptor)
    , vnDeskTopHeight(nDeskTopHeight)
    , vnDeskTopWidth(nDeskTopWidth)
    , pmLabelObj(pLabel)
{
    loadKeyTable();

    pSocket = new QTcpSocket;
    if (!pSocket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState,
                                      QIODevice::ReadWrite)) {
        qWarning("NUVMouseServer: cannot take the connection: %s", qPrintable(pSocket->errorString()));
        emit error(pSocket->error());
        // Nothing of it is served; its overlay was never shown.
        mbGone = true;
        pmLabelObj->deleteLater();
        pmLabelObj = nullptr;
        deleteLater();
        return;
    }
    setUp();
}

MyThread::MyThread(Label *pLabel, int nDeskTopWidth, int nDeskTopHeight, QTcpSocket *pTaken, QObject *parent)
    : QThread(parent)
    , pSocket(pTaken)
    , socketDescriptor(pTaken->socketDescriptor())
    , vnDeskTopHeight(nDeskTopHeight)
    , vnDeskTopWidth(nDeskTopWidth)
    , pmLabelObj(pLabel)
{
    loadKeyTable();
    setUp();
}

void MyThread::setUp()
{
    // Bounded, so that a peer whose acknowledgements wait keeps its records
    // in its own socket.
    pSocket->setReadBufferSize(snMaxQueuedBytes);
    connect(pSocket, &QTcpSocket::bytesWritten, this, [this]() { resumeIfDrained(); });
    connect(pSocket, SIGNAL(readyRead()), this, SLOT(slotreadyRead()));
    // Runs inside the socket's own emission, so slotdisconnected may release the socket only
    // through deleteLater.
    connect(pSocket, SIGNAL(disconnected()), this, SLOT(slotdisconnected()), Qt::DirectConnection);

    // The overlay lives in the same thread, so each of these slots has finished when its emit
    // returns. ParsingXml relies on that for the order of presses, releases and flag changes.
    connect(this, SIGNAL(signalLabelPointer(QString)), pmLabelObj, SLOT(slotSetLabelInItCtrl(QString)));
    connect(this, SIGNAL(signalMouseMove(Label*,double,double)), pmLabelObj,
            SLOT(slotOnMouseMove(Label*,double,double)));
    connect(this, SIGNAL(signalMouseMoveHide(Label*)), pmLabelObj, SLOT(slotOnMouseMoveHide(Label*)));
    connect(this, SIGNAL(signalPressOrReleaseMouseButton(bool,bool,int,int)), pmLabelObj,
            SLOT(slotPressOrReleaseMouseButton(bool,bool,int,int)));
    connect(this, SIGNAL(signalSendKeyStroke(int)), pmLabelObj, SLOT(slotSendKeyStroke(int)));
    connect(this, SIGNAL(signalSendKeyStrokeUp(int)), pmLabelObj, SLOT(slotSendKeyStrokeUp(int)));
    connect(this, SIGNAL(signalSetMouseCursor()), pmLabelObj, SLOT(slotSetMouseCursor()));
    connect(this, SIGNAL(signalGetMouseCursor()), pmLabelObj, SLOT(slotGetMouseCursor()));
    connect(this, SIGNAL(signalSetOriginalMouseCursor()), pmLabelObj, SLOT(slotSetOriginalMouseCursor()));
    connect(this, SIGNAL(signalSendMouseWheel(double)), pmLabelObj, SLOT(slotSendMouseWheel(double)));
    connect(this, SIGNAL(signalMouseShowHide(int)), pmLabelObj, SLOT(slotMouseHideshow(int)));

    pObj = new CMouseParser(this);

    mcStallTimer.setSingleShot(true);
    mcStallTimer.setInterval(snStalledRecordMs);
    connect(&mcStallTimer, SIGNAL(timeout()), this, SLOT(slotStalledRecord()));

    // One read per readiness (CSocketRead); the socket reads itself while
    // the peer's acknowledgements wait, and at the end of the stream.
    CSocketRead::route(pSocket, [this]() { return readRecords(); });
}

MyThread::~MyThread()
{
    // Null once slotdisconnected has handed the socket over, and the delete then does nothing. The
    // socket has no parent, while the parser is a child of this object and goes with it.
    delete pSocket;
}

void MyThread::loadKeyTable()
{
    CKeyTable::load();
}

void MyThread::resumeIfDrained()
{
    // Reading stops above 65536 waiting bytes and resumes at 32768 or fewer; the gap keeps it from
    // switching on and off with each small write.
    if (!mbPaused || mbGone || pSocket->bytesToWrite() > snMaxQueuedBytes / 2)
        return;
    // Cleared before the read is queued, so further bytesWritten signals return at the test above
    // instead of queuing more reads.
    mbPaused = false;
    // From the next turn: the socket is inside its write.
    QTimer::singleShot(0, this, [this]() { slotreadyRead(); });
}

void MyThread::slotreadyRead()
{
    readRecords();
}

bool MyThread::readRecords()
{
    if (mbGone || mbPaused)
        return false;
    // Tested before a read and not between records: the records of a chunk already read are still
    // served, so the queue can pass the limit by their replies.
    if (pSocket->bytesToWrite() > snMaxQueuedBytes) {
        mbPaused = true;
        qWarning("NUVMouseServer: a peer leaves its acknowledgements unread; its records wait");
        return false;
    }
    // One buffer for every read; it keeps its capacity between reads.
    if (mbaRead.capacity() < CSocketRead::ChunkBytes)
        mbaRead.reserve(CSocketRead::ChunkBytes);
    mbaRead.resize(0);
    bool bOpen = false;
    if (pSocket->state() == QAbstractSocket::ConnectedState)
        bOpen = CSocketRead::readNow(pSocket, mbaRead, CSocketRead::ChunkBytes);
    else
        mbaRead = pSocket->readAll();   // what came with the close
    // A web page on the unit speaks HTTP to whatever port it is told: such
    // a connection is closed before its bytes are read as records.
    const bool bFirst = !mcGate.decided();
    // bFirst is taken before this call because the call may settle the verdict. It limits the
    // warning and the abort to the read that decided; later bytes of a refused connection are just
    // dropped.
    const CUnitKey::Gate::Verdict eVerdict = mcGate.take(pSocket, mbaRead);
    if (eVerdict == CUnitKey::Gate::Undecided)
        return bOpen;
    if (eVerdict == CUnitKey::Gate::HttpRequest || eVerdict == CUnitKey::Gate::WrongKey) {
        if (bFirst) {
            qWarning("NUVMouseServer: closed a connection that opened with %s",
                     eVerdict == CUnitKey::Gate::HttpRequest ? "an HTTP request" : "a wrong unit key");
            // Queued because abort() emits disconnected() at once, which would run
            // slotdisconnected, and possibly a second readRecords, inside this one.
            QMetaObject::invokeMethod(pSocket, &QAbstractSocket::abort, Qt::QueuedConnection);
        }
        return bOpen;
    }
    mcFramer.append(mbaRead);
    CPointerFramer::Kind eKind;
    QByteArray baPiece;
    // mbGone is tested on each round: a close noticed while a record is being served runs
    // slotdisconnected directly, and the overlay and socket pointers are null from then on.
    while (!mbGone && mcFramer.next(eKind, baPiece)) {
        if (eKind == CPointerFramer::Record)
            handleRecord(baPiece);
        else
            refuseFragment(baPiece, "no whole record");
    }
    // The rest of a record may still be on its way; each arrival gives it
    // the full time again.
    if (!mbGone && mcFramer.hasPending())
        mcStallTimer.start();
    else
        mcStallTimer.stop();
    return bOpen;
}

// Gives up on a record whose rest stays away. With one piece at 0 s and another at 2 s, the timer
// restarts and this runs at 5 s. Taking the piece out of the framer keeps it from being joined to
// whatever arrives next.
void MyThread::slotStalledRecord()
{
    if (mbGone || !mcFramer.hasPending())
        return;
    refuseFragment(mcFramer.takePending(), "its end never came");
}

void MyThread::handleRecord(const QByteArray &baRecord)
{
    QByteArray baText = baRecord;
    // A zero byte ends the text; whatever follows it in the record is dropped.
    const int nZero = baText.indexOf('\0');
    if (nZero >= 0)
        baText.truncate(nZero);
    data = baText.trimmed();
    // Reported once, then forgotten. It happens before parsing, so even a record that ParsingXml
    // ignores counts as the first one, while a refused fragment does not.
    if (mpLimit) {
        mpLimit->inUse(pSocket);
        mpLimit = nullptr;
    }
    ParsingXml(QString::fromUtf8(data));
    // Comes last, so the peer gets it after the input has been injected and, for a handshake,
    // after the reply.
    acknowledge();
}

void MyThread::refuseFragment(const QByteArray &baFragment, const char *pcWhy)
{
    // Only the size and the reason are logged, since the piece may belong to a key record.
    qWarning("NUVMouseServer: refused %d bytes of a connection: %s", int(baFragment.size()), pcWhy);
    acknowledge();
}

void MyThread::acknowledge()
{
    // Out now, not on the event loop's next turn.
    static const QByteArray sbaAck("\r\n");
    // Records that came with the close are served when the socket is no longer connected; they act
    // but get no answer.
    if (pSocket && pSocket->state() == QAbstractSocket::ConnectedState)
        CSocketWrite::writeNow(pSocket, sbaAck);
}

void MyThread::ParsingXml(QString strText)
{
    const QString strRecord = strText.trimmed();
    // The result is a set of bits for the fields found. Only the type's bit is checked here; the
    // other values are used as eventInfo holds them.
    const int nRead = pObj->XmlToParse(strRecord);
    const CMouseParser::EventInfo &oInfo = pObj->eventInfo;
    const MouseRecordType::Type eType = (nRead & CMouseParser::FieldType)
        ? MouseRecordType::fromWord(oInfo.mcstrTYPE)
        : MouseRecordType::Unknown;

    // What a user types may be a password: key records are not written out.
    if (eType == MouseRecordType::KeyDown || eType == MouseRecordType::KeyUp)
        qDebug() << "Data :- " << data.size() << "(a key)";
    else
        qDebug() << "Data :- " << data.size() << strRecord;
    if (!(nRead & CMouseParser::FieldType)) {
        qWarning("NUVMouseServer: a record without a type of its own, ignored");
        return;
    }

    switch (eType) {
    case MouseRecordType::Move:
        // Text that is not a number becomes 0, and the overlay limits the point to the desktop: on
        // one 1920 wide that starts at 0, an X of 2500 ends at 1920.
        emit signalMouseMove(pmLabelObj, oInfo.mcstrX.toDouble(), oInfo.mcstrY.toDouble());
        break;
    // The press first warps the real pointer, to 398,298 for an overlay at 400,300. The half
    // millisecond before the release blocks the GUI thread, and so the other connections too. A
    // tap also ends the right-click mode.
    case MouseRecordType::Tap:
        emit signalGetMouseCursor();
        emit signalPressOrReleaseMouseButton(true, true, 0, 0);
        QThread::usleep(500);
        emit signalPressOrReleaseMouseButton(true, false, 0, 0);
        pmLabelObj->vbMouseCursorFlag = false;
        emit signalSetOriginalMouseCursor();
        break;
    case MouseRecordType::RightClick:
        emit signalGetMouseCursor();
        emit signalPressOrReleaseMouseButton(false, true, 0, 0);
        emit signalPressOrReleaseMouseButton(false, false, 0, 0);
        emit signalSetMouseCursor();
        // The press has hidden the overlay; from here moves carry the real pointer, until a tap or
        // a release record clears the flag.
        pmLabelObj->vbMouseCursorFlag = true;
        break;
    case MouseRecordType::Release:
        pmLabelObj->vbMouseDownFlag = false;
        pmLabelObj->vbMouseCursorFlag = false;
        // Only the left button needs letting go: a right click sends its own release.
        emit signalPressOrReleaseMouseButton(true, false, 0, 0);
        emit signalSetOriginalMouseCursor();
        break;
    case MouseRecordType::DoubleClick:
        emit signalGetMouseCursor();
        emit signalPressOrReleaseMouseButton(true, true, 0, 0);
        emit signalPressOrReleaseMouseButton(true, false, 0, 0);
        emit signalPressOrReleaseMouseButton(true, true, 0, 0);
        emit signalPressOrReleaseMouseButton(true, false, 0, 0);
        emit signalSetOriginalMouseCursor();
        break;
    case MouseRecordType::LeftDown:
        emit signalGetMouseCursor();
        emit signalPressOrReleaseMouseButton(true, true, 0, 0);
        // No release is sent, so the button stays down and moves now drag with the real pointer.
        // Any left release clears the flag again in the overlay's slot.
        pmLabelObj->vbMouseDownFlag = true;
        emit signalSetMouseCursor();
        break;
    case MouseRecordType::Wheel:
        // Only the sign counts: -3 gives one Page Down, while 0 or text that is not a number gives
        // one Page Up.
        emit signalSendMouseWheel(oInfo.mcsKEYBOARDEVENT.toDouble());
        break;
    case MouseRecordType::Handshake: {
        const QString strReply = QStringLiteral("<CMD I=\"R\"><T>\"R\"</T><K></K><X>%1</X><Y>%2</Y></CMD>\n")
                                     .arg(vnDeskTopWidth)
                                     .arg(vnDeskTopHeight);
        CSocketWrite::writeNow(pSocket, strReply.toUtf8());
        emit signalLabelPointer(oInfo.mcstrN);
        break;
    }
    case MouseRecordType::KeyDown:
        // Sends the press alone; the key stays down until the client sends the matching "KU"
        // record.
        emit signalSendKeyStroke(CKeyTable::keycodeFor(oInfo.mcsKEYBOARDEVENT.toInt()));
        break;
    case MouseRecordType::KeyUp:
        emit signalSendKeyStrokeUp(CKeyTable::keycodeFor(oInfo.mcsKEYBOARDEVENT.toInt()));
        break;
    case MouseRecordType::Hide:
        // Lasts until the next move at the latest, because slotOnMouseMove shows the overlay
        // again.
        emit signalMouseShowHide(1);
        break;
    case MouseRecordType::Show:
        emit signalMouseShowHide(0);
        break;
    case MouseRecordType::Unknown:
        break;
    }
}

void MyThread::slotdisconnected()
{
    if (mbGone)
        return;
    // Whatever came with the close is still served.
    if (pSocket->bytesAvailable() > 0)
        slotreadyRead();
    // Set only after the remaining bytes are served, as readRecords returns at once when it is
    // true.
    mbGone = true;
    mcStallTimer.stop();
    if (mcFramer.hasPending())
        qWarning("NUVMouseServer: a connection closed in the middle of a record; its start is dropped");
    // Hidden now because deleteLater waits for the event loop, and the overlay would stay on
    // screen until then.
    pmLabelObj->hide();
    pmLabelObj->deleteLater();
    pmLabelObj = nullptr;
    // The socket is in the middle of emitting this signal.
    pSocket->deleteLater();
    pSocket = nullptr;
    deleteLater();
}
