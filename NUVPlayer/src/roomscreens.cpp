/*
 * Places frameless windows with the room name, room code, date and a code-only plate on one or two
 * screens, with marker files on disk deciding which of them appear. The constructor measures the
 * screens, sets the language, then builds, places and first shows the windows. Later calls bring
 * in a new code, hide or restore the windows, or put up the code-only plate for a limited time.
 * Two timers drive the rest: one renews the date text, the other takes the plate away. The flag
 * iShowingAll links hiding with the date tick, and the text set by showRoomCode() is what
 * ShowCode() later measures, so the code has to be set first.
 */
#include "roomscreens.h"

#include "CPlayerLog.h"
#include "CUnitConfig.h"
#include "crandromcode.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

namespace {

// Font sizes in this code are meant for this screen size; narrower screens get them reduced by a
// percentage of it.
const int knReferenceWidth = 1920;
const int knReferenceHeight = 1080;
const int knDateRefreshMs = 60000;
const int knCodeOnlyShownMs = 15000;

// The program's window icon, drawn here rather than shipped as a file: a blue
// tile with a white "T".
QIcon RoomIcon()
{
    QPixmap oPixmap(32, 32);
    // A new pixmap holds undefined pixels, so it is cleared first; the corners outside the rounded
    // tile stay see-through.
    oPixmap.fill(Qt::transparent);
    QPainter oPainter(&oPixmap);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(Qt::NoPen);
    oPainter.setBrush(QColor(0, 147, 208));
    oPainter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    oPainter.setBrush(Qt::white);
    // The bar and the stem of the letter share the centre x = 16: 7 + 18 / 2 and 13.5 + 5 / 2.
    oPainter.drawRect(QRectF(7, 7, 18, 5));
    oPainter.drawRect(QRectF(13.5, 7, 5, 19));
    // Painting has to end before the pixmap is handed to the icon, since a pixmap should not be
    // copied while a painter is active on it.
    oPainter.end();
    return QIcon(oPixmap);
}

bool Exists(const QString &strPath)
{
    return QFileInfo::exists(strPath);
}

// Bytes of a config file as text: up to the first NUL, UTF-8, trimmed.
QString LineText(QByteArray baLine)
{
    // Without a NUL the search gives -1 and the whole text is kept. The array is a by-value copy,
    // so cutting it leaves the caller's data alone.
    const int nNul = baLine.indexOf('\0');
    if (nNul >= 0)
        baLine.truncate(nNul);
    return QString::fromUtf8(baLine).trimmed();
}

} // namespace

CRoomScreens::CRoomScreens(CRandromCode *pOwner)
    : QObject(pOwner)
    , mpOwner(pOwner)
{
    // The texts share the translation context of the room code object.
    qtwidl = new QWidget;
    qtRoomCodeReplication = new QWidget;
    qtDateTime = new QWidget;
    qtRoomCodeOnly = new QWidget;
    qtRoomCodeOnlyReplication = new QWidget;
    iShowingAll = 1;

    // Has to run before any move() or ScaledPointSize() below, as both work from the sizes and the
    // factor set here.
    MeasureScreens();

    uiLocation.setupUi(qtwidl);
    uiLocation1.setupUi(qtRoomCodeReplication);
    uiShowDateTime.setupUi(qtDateTime);
    uiRoomCodeOnly.setupUi(qtRoomCodeOnly);
    uiRoomCodeOnly1.setupUi(qtRoomCodeOnlyReplication);
    const QIcon oIcon = RoomIcon();
    for (QWidget *pWindow : {qtwidl, qtRoomCodeReplication, qtRoomCodeOnly, qtRoomCodeOnlyReplication})
        pWindow->setWindowIcon(oIcon);

    // The room name and date windows sit on the wallpaper with only their
    // text visible; the code-only windows keep their white plate and stay
    // above everything, the window manager included.
    for (QWidget *pWindow : {qtwidl, qtRoomCodeReplication, qtDateTime}) {
        // Changing window flags hides a widget, so this is done before any show() call.
        pWindow->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        pWindow->setStyleSheet(QStringLiteral("background:transparent;"));
        pWindow->setAttribute(Qt::WA_TranslucentBackground);
    }
    for (QWidget *pWindow : {qtRoomCodeOnly, qtRoomCodeOnlyReplication}) {
        pWindow->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                | Qt::X11BypassWindowManagerHint);
        pWindow->setAttribute(Qt::WA_TranslucentBackground);
    }

    // Sets the default locale, which the first date text below picks up through QLocale(); done
    // later, that text would have day and month names in the wrong language.
    ReadLanguage();

    // Only the presence of the file counts, not its content. The "ap" in the other format is what
    // switches Qt's "hh" to the 12-hour clock.
    strDateFormat = Exists(CUnitConfig::configFile(QStringLiteral("24hour.txt")))
                        ? QStringLiteral("hh:mm | dddd dd MMMM yyyy")
                        : QStringLiteral("hh:mm ap | dddd dd MMMM yyyy");
    uiShowDateTime.lblDateTime->setText(QLocale().toString(QDateTime::currentDateTime(), strDateFormat));

    // Fonts and places. Family and size only: the labels keep the weight of
    // their window's font (bold). The weight is copied over explicitly, since
    // with a style sheet on the window Qt would otherwise put the unset weight
    // back to normal.
    for (Ui::frmLocationRoomCode *pUi : {&uiLocation, &uiLocation1}) {
        QFont oNameFont(QStringLiteral("verdana"), ScaledPointSize(26));
        oNameFont.setWeight(pUi->lblRoomName->window()->font().weight());
        pUi->lblRoomName->setFont(oNameFont);
        pUi->lblRoomCode->setFont(oNameFont);
    }
    qtwidl->move(20, iDesktopHeight - 170);
    if (hasSecondScreen())
        qtRoomCodeReplication->move(iSDesktopWidth + 20, iSDesktopHeight - 170);
    const QFont oDateFont(QStringLiteral("verdana"), ScaledPointSize(20));
    uiShowDateTime.lblDateTime->setFont(oDateFont);
    // The text and font are already set, so the measured width is the real one. It keeps 30 pixels
    // free at the right: a text 500 wide on a 1920 screen starts at x = 1390.
    const int nDateWidth = QFontMetrics(oDateFont).horizontalAdvance(uiShowDateTime.lblDateTime->text());
    qtDateTime->move(iDesktopWidth - 30 - nDateWidth, 10);

    // Name and code share one window, so either file is enough to show it; the label without its
    // file is emptied further down.
    if (Exists(mpOwner->vstrRoomCodeFile) || Exists(mpOwner->vstrRoomNameFile)) {
        qtwidl->show();
        if (Exists(mpOwner->vstrRoomCodeBothScreen) && hasSecondScreen())
            qtRoomCodeReplication->show();
    }

    if (Exists(mpOwner->vstrDateTimeFile)) {
        ApplyColourLines(mpOwner->vstrDateTimeFile, {uiShowDateTime.lblDateTime});
        qtDateTime->show();
    }

    if (Exists(mpOwner->vstrRoomNameFile)) {
        ApplyColourLines(mpOwner->vstrRoomNameFile, {uiLocation.lblRoomName, uiLocation1.lblRoomName});
        const QString strName = QCoreApplication::translate("CRandromCode", "Room Name: ") + mpOwner->getHostIp();
        uiLocation.lblRoomName->setText(strName);
        uiLocation1.lblRoomName->setText(strName);
    } else {
        uiLocation.lblRoomName->clear();
        uiLocation1.lblRoomName->clear();
    }

    if (!Exists(mpOwner->vstrRoomCodeShwFile)) {
        uiLocation.lblRoomCode->clear();
        uiLocation1.lblRoomCode->clear();
    }

    // Both periods count from start-up, not from the full minute.
    mpDateTimer = new QTimer(this);
    connect(mpDateTimer, SIGNAL(timeout()), this, SLOT(updateDate()));
    // updateDate() shows the date window without looking for the file, so the timer must not run
    // when the file is absent.
    if (Exists(mpOwner->vstrDateTimeFile))
        mpDateTimer->start(knDateRefreshMs);
    timerHide = new QTimer(this);
    connect(timerHide, SIGNAL(timeout()), this, SLOT(HidefrmRoomCodeOnly()));

    // Keeps the unscaled font. ShowCode() scales from this copy each time; scaling the label's own
    // font would shrink it again on every request, for example 40 to 30 and then to 23 at a factor
    // of 25.
    if (iDesktopWidth < knReferenceWidth)
        fontForRoomCodeOnly = uiRoomCodeOnly.lblRoomCode->font();
}

CRoomScreens::~CRoomScreens() = default;

void CRoomScreens::MeasureScreens()
{
    mydesk = QApplication::desktop();
    const QList<QScreen *> lstScreens = QGuiApplication::screens();
    if (lstScreens.size() > 1) {
        const QRect oMain = lstScreens.at(0)->geometry();
        const QRect oSecond = lstScreens.at(1)->geometry();
        iDesktopWidth = oMain.width();
        iDesktopHeight = oMain.height();
        iSDesktopWidth = oSecond.width();
        iSDesktopHeight = oSecond.height();
    } else {
        iDesktopWidth = mydesk->width();
        iDesktopHeight = mydesk->height();
        // No real screen has this height, so it stands for a missing second screen. The second
        // width is not set on this path; use it only after hasSecondScreen().
        iSDesktopHeight = -1;
    }
    // The shortfall of each side in percent of the reference, the larger one becoming the factor.
    // A 1440x900 screen lacks 25% in width and about 16% in height, so the factor is 25 and a 20
    // point font becomes 15.
    widthDiff = knReferenceWidth - iDesktopWidth;
    width = widthDiff * 100 / knReferenceWidth;
    heightDiff = knReferenceHeight - iDesktopHeight;
    height = heightDiff * 100 / knReferenceHeight;
    factor = qMax(width, height);
}

int CRoomScreens::ScaledPointSize(int nPointSize) const
{
    // Only the width decides whether fonts shrink; a tall 1920-wide screen
    // keeps the sizes.
    if (iDesktopWidth < knReferenceWidth)
        return nPointSize - nPointSize * factor / 100;
    return nPointSize;
}

// A missing, unreadable or blank file gives "en". The result becomes the default locale of the
// whole program, not just of these windows.
void CRoomScreens::ReadLanguage()
{
    QString strCode;
    QFile oFile(CUnitConfig::configFile(QStringLiteral("language.txt")));
    if (oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        strCode = LineText(oFile.readAll());
    if (strCode.isEmpty())
        strCode = QStringLiteral("en");
    vstrLangCode = strCode;
    QLocale::setDefault(QLocale(vstrLangCode));
}

// Each line replaces the style set by the one before, so the last line decides the colour. A line
// "0,147,208" becomes "color: rgb(0,147,208)". Returns false and leaves the labels as they were if
// the file can't be opened; an empty file also changes nothing but returns true.
bool CRoomScreens::ApplyColourLines(const QString &strFile, const QList<QLabel *> &lstLabels)
{
    QFile oFile(strFile);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream oStream(&oFile);
    while (!oStream.atEnd()) {
        const QString strSheet = QStringLiteral("color: rgb(") + oStream.readLine().trimmed()
                                 + QStringLiteral(")");
        for (QLabel *pLabel : lstLabels)
            pLabel->setStyleSheet(strSheet);
    }
    return true;
}

void CRoomScreens::showRoomCode(const QString &strCode)
{
    const QString strText = QCoreApplication::translate("CRandromCode", "Code: ") + strCode;
    // Both files are looked up on every new code, so adding or removing one takes effect with the
    // next code, and the colour is read afresh too.
    if (Exists(mpOwner->vstrRoomCodeFile) && Exists(mpOwner->vstrRoomCodeShwFile)) {
        ApplyColourLines(mpOwner->vstrRoomCodeFile, {uiLocation.lblRoomCode, uiLocation1.lblRoomCode});
        uiLocation.lblRoomCode->setText(strText);
        uiLocation1.lblRoomCode->setText(strText);
    } else {
        uiLocation.lblRoomCode->clear();
        uiLocation1.lblRoomCode->clear();
    }
    // The code-only windows always carry the code; they are shown only while
    // the room code is in force.
    uiRoomCodeOnly.lblRoomCode->setText(strText);
    if (hasSecondScreen())
        uiRoomCodeOnly1.lblRoomCode->setText(strText);
}

// Mode 1 hides, and every other value shows again whatever the marker files allow at that moment.
// The code-only windows are left alone in both cases; their own timer ends them.
void CRoomScreens::hideAll(int mode)
{
    if (mode == 1) {
        qtwidl->hide();
        qtRoomCodeReplication->hide();
        qtDateTime->hide();
        // Tells updateDate() to keep the date window hidden; otherwise its next tick would bring
        // it back over a presentation.
        iShowingAll = 0;
        return;
    }
    if (Exists(mpOwner->vstrRoomCodeFile) || Exists(mpOwner->vstrRoomNameFile)) {
        CPlayerLog::write(QStringLiteral("qtwidl show mst "), true);
        qtwidl->show();
        if (Exists(mpOwner->vstrRoomCodeBothScreen) && hasSecondScreen())
            qtRoomCodeReplication->show();
    }
    if (Exists(mpOwner->vstrDateTimeFile)) {
        CPlayerLog::write(QStringLiteral("date time show... "), true);
        // The minute tick does not touch the text while the screens are
        // hidden (a presentation): it comes back with the time of now, not
        // of when they were hidden.
        uiShowDateTime.lblDateTime->setText(DateText(QDateTime::currentDateTime(), strDateFormat, vstrLangCode));
        qtDateTime->show();
    }
    iShowingAll = 1;
}

// Sizes the label to its current text and font, so both must be set before the call. The bare text
// size goes back through the references, and the caller adds the same 10 pixels of width to the
// window.
void CRoomScreens::PlaceCodeOnlyLabel(QLabel *pLabel, int &nWidth, int &nHeight)
{
    const QFontMetrics oMetrics(pLabel->font());
    nWidth = oMetrics.horizontalAdvance(pLabel->text());
    nHeight = oMetrics.height();
    pLabel->setGeometry(0, 0, nWidth + 10, nHeight);
}

void CRoomScreens::ShowCode(int mode)
{
    // Other modes do nothing; in particular they don't hide a plate that is already up.
    if (mode != 1 || !Exists(mpOwner->vstrRoomCodeFile))
        return;

    const bool bScaled = iDesktopWidth < knReferenceWidth;
    if (bScaled) {
        QFont oFont;
        oFont.setPointSize(ScaledPointSize(fontForRoomCodeOnly.pointSize()));
        uiRoomCodeOnly.lblRoomCode->setFont(oFont);
    }
    int w = 0;
    int h = 0;
    PlaceCodeOnlyLabel(uiRoomCodeOnly.lblRoomCode, w, h);
    qtRoomCodeOnly->setGeometry(0, 0, w + 10, h);
    // Puts the plate's right edge on the screen's edge: with w = 300 on a 1920 screen, x is 1610
    // and the window is 310 wide. The top lies 200 pixels above the bottom, or at 80% of the
    // height on narrower screens, such as 720 of 900.
    if (bScaled)
        qtRoomCodeOnly->move(iDesktopWidth - w - 10, static_cast<int>(iDesktopHeight - iDesktopHeight * 0.2));
    else
        qtRoomCodeOnly->move(iDesktopWidth - w - 10, iDesktopHeight - 200);

    // A new request restarts the 15 s.
    timerHide->start(knCodeOnlyShownMs);
    qtRoomCodeOnly->raise();
    qtRoomCodeOnly->activateWindow();
    qtRoomCodeOnly->show();

    if (!hasSecondScreen())
        return;
    if (bScaled) {
        QFont oFont;
        oFont.setPointSize(ScaledPointSize(fontForRoomCodeOnly.pointSize()));
        uiRoomCodeOnly1.lblRoomCode->setFont(oFont);
    }
    int w2 = 0;
    int h2 = 0;
    PlaceCodeOnlyLabel(uiRoomCodeOnly1.lblRoomCode, w2, h2);
    // With two 1920x1080 screens and a text 300 wide, the plate goes to x = 3530 and y = 864,
    // ending at the far right edge, 3840.
    qtRoomCodeOnlyReplication->setGeometry(0, 0, w2 + 10, h2 + 10);
    // The second screen is taken to stand right of the main one and to be as
    // wide as it.
    qtRoomCodeOnlyReplication->move(2 * iSDesktopWidth - w2 - 10,
                                    static_cast<int>(iSDesktopHeight - iSDesktopHeight * 0.2));
    // The second plate is sized and placed in any case, but appears only if the file asks for both
    // screens.
    if (Exists(mpOwner->vstrRoomCodeBothScreen)) {
        qtRoomCodeOnlyReplication->raise();
        qtRoomCodeOnlyReplication->activateWindow();
        qtRoomCodeOnlyReplication->show();
    }
}

int CRoomScreens::HidefrmRoomCodeOnly()
{
    // The timer repeats by default, so it is stopped here and starts again only with the next
    // ShowCode().
    timerHide->stop();
    qtRoomCodeOnly->hide();
    qtRoomCodeOnlyReplication->hide();
    return 0;
}

// Runs on each tick of the date timer. While the screens are hidden it only makes sure the date
// window is hidden too, leaving its text as it was.
int CRoomScreens::updateDate()
{
    if (iShowingAll != 1) {
        qtDateTime->hide();
        return 0;
    }
    uiShowDateTime.lblDateTime->setText(DateText(QDateTime::currentDateTime(), strDateFormat, vstrLangCode));
    qtDateTime->show();
    return 0;
}

QString CRoomScreens::DateText(const QDateTime &oWhen, const QString &strFormat, const QString &strLangCode)
{
    // The default locale is set again for each text, so the day and month names follow the given
    // code even if other code changed the default meanwhile; "de" gives "Montag" for a Monday. The
    // change stays in force after the call.
    QLocale::setDefault(QLocale(strLangCode));
    return QLocale().toString(oWhen, strFormat);
}

// Gives the text of the last showRoomCode() call, prefix included, whether or not the plate is
// visible.
QString CRoomScreens::codeOnlyText() const
{
    return uiRoomCodeOnly.lblRoomCode->text();
}
