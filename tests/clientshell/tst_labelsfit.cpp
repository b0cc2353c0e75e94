// Every text of the client's bars and panels fits its widget at the fonts the
// programs use (Verdana, or its substitute where Verdana is missing), in
// both builds: a text wider than the room its widget gives it is cut or
// elided on the screen ("Whi…ard", "top Collaboratio").
#include <QtTest>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include "CBuildTraits.h"
#include "CChatWindow.h"
#include "CFloatWindow.h"
#include "CGatewayTraits.h"
#include "SaveDialog.h"
#include "CLocalNotificationCenter.h"
#include "CMainWindow.h"
#include "CNotificationCenter.h"
#include "ClientTestSupport.h"
#include "ShellTestMain.h"

namespace {

// The room a text has inside its widget, as the style lays it out; 0 when
// the widget shows no text of its own.
int roomFor(const QWidget *pWidget, QString *pText)
{
    if (const QLabel *pLabel = qobject_cast<const QLabel *>(pWidget)) {
        // Wrapped text can break into more lines, rich text would be measured with its markup, and
        // a picture has no text to cut, so these labels return 0 and the caller skips them.
        if (pLabel->wordWrap() || pLabel->textFormat() == Qt::RichText || Qt::mightBeRichText(pLabel->text())
            || !pLabel->pixmap(Qt::ReturnByValue).isNull())
            return 0;
        *pText = pLabel->text();
        // The margin counts on both sides, the indent once, and a negative indent as 0: contents
        // 100 px wide with margin 2 and indent -1 leave 96 px.
        return pLabel->contentsRect().width() - 2 * pLabel->margin() - qMax(0, pLabel->indent());
    }
    // Widgets that are neither label nor button leave here with 0 and an untouched text, so
    // containers and input fields are never measured.
    const QAbstractButton *pButton = qobject_cast<const QAbstractButton *>(pWidget);
    if (!pButton)
        return 0;
    *pText = pButton->text();
    const bool bIcon = !pButton->icon().isNull();
    const int nIcon = bIcon ? pButton->iconSize().width() : 0;
    if (const QToolButton *pTool = qobject_cast<const QToolButton *>(pButton)) {
        switch (pTool->toolButtonStyle()) {
        case Qt::ToolButtonIconOnly:
            return 0;
        case Qt::ToolButtonTextBesideIcon:
            return pTool->width() - nIcon - 8;
        // A button that follows the style is taken as icon-only when it has an icon; without one,
        // its text is measured like that of a text button.
        case Qt::ToolButtonFollowStyle:
            if (bIcon)
                return 0;
            return pTool->width() - 6;
        // Covers the styles where the icon takes no width from the text, so nIcon is not
        // subtracted.
        default:
            return pTool->width() - 6;
        }
    }
    if (qobject_cast<const QCheckBox *>(pButton) || qobject_cast<const QRadioButton *>(pButton))
        return pButton->width() - 22;
    // A 100 px wide button with a 16 px icon leaves 100 - 20 - 8 = 72 px for its text; without an
    // icon it leaves 92 px.
    return pButton->width() - (bIcon ? nIcon + 4 : 0) - 8;
}

// Measures pTop and its descendants at all depths and returns one message for each visible widget
// whose text needs more width than roomFor grants. It sees the present state of the window, so
// callers show a state, let the layout settle, and then call it.
QStringList cutTexts(const QWidget *pTop)
{
    QStringList lstCut;
    QList<const QWidget *> lstWidgets{pTop};
    for (const QWidget *pChild : pTop->findChildren<const QWidget *>())
        lstWidgets << pChild;
    for (const QWidget *pWidget : qAsConst(lstWidgets)) {
        // A widget under a hidden parent counts as invisible too, so bars that are not on display
        // must be shown before they can be checked.
        if (!pWidget->isVisible() || pWidget->width() <= 1)
            continue;
        QString strText;
        const int nRoom = roomFor(pWidget, &strText);
        // The ampersand that marks a shortcut letter takes no room on a button: "&Save" is
        // measured as "Save".
        strText.remove(QLatin1Char('&'));
        if (strText.trimmed().isEmpty() || nRoom == 0)
            continue;
        // The widest line decides: for "Stop" above "Collaboration" only the second one sets the
        // needed width.
        int nNeeded = 0;
        for (const QString &strLine : strText.split(QLatin1Char('\n')))
            nNeeded = qMax(nNeeded, pWidget->fontMetrics().horizontalAdvance(strLine));
        // The four strings go in with one call, so a "%3" inside a widget's text is not replaced
        // by the class name. The single values then fill the lowest number left, which makes their
        // order needed, room, points, pixels, although the message prints the font sizes first.
        // QFontInfo names the font really in use, not the one asked for.
        if (nNeeded > nRoom)
            lstCut << QStringLiteral("%1 \"%2\" (%3 font %4 %7pt %8px): needs %5 px, has %6")
                          .arg(pWidget->objectName(), strText, QString::fromLatin1(pWidget->metaObject()->className()),
                               QFontInfo(pWidget->font()).family())
                          .arg(nNeeded)
                          .arg(nRoom)
                          .arg(QFontInfo(pWidget->font()).pointSizeF())
                          .arg(QFontInfo(pWidget->font()).pixelSize());
    }
    return lstCut;
}

} // namespace

// The build's traits and fonts, as its program's entry installs them before
// the application object (the participant's size fonts before the X
// connection is made).
static const bool s_bFontsInstalled = []() {
#ifdef LABELS_PARTICIPANT
    CNotificationCenter::setFactory(&CLocalNotificationCenter::create);
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
#else
    CBuildTraits::install(new CGatewayTraits);
#endif
    CBuildTraits::prepareFonts();
    // The value merely gives the static an initialiser, which is what makes the calls above run
    // before main.
    return true;
}();

// Each test builds its own main window and cleanup deletes it. A failed check returns from the
// test at once, so the window must not be deleted at the end of a test body.
class TestLabelsFit : public QObject
{
    Q_OBJECT
public:
    explicit TestLabelsFit(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanup();
    void barsFit();
    void chatBubblesFit();

private:
    TestEnv *mpEnv;
    // Owned by the test object and null between tests.
    CMainWindow *mpWindow = nullptr;
};

void TestLabelsFit::initTestCase()
{
    // Set before the first window is built, so that whatever looks up HOME during the tests gets
    // the environment's own user directory.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
}

void TestLabelsFit::cleanup()
{
    delete mpWindow;
    // barsFit can fail on its font check before it creates a window; without the reset, cleanup
    // would then delete an old pointer a second time.
    mpWindow = nullptr;
}

// Walks the client through its states and gathers the cut texts of all of them before judging, so
// one run lists them together.
void TestLabelsFit::barsFit()
{
    CBuildTraits::installWidgetFonts();
    // Checked first, because widths measured in the wrong font would report cuts that say nothing
    // about the layout.
    QVERIFY2(QFontInfo(QApplication::font()).family() != QLatin1String("DejaVu Sans"),
             "Verdana falls back to DejaVu Sans: no substitute installed (fonts-liberation2)");

    mpWindow = new CMainWindow;
    mpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
    QStringList lstCut = cutTexts(mpWindow);
    // The bar a logged-in user sees.
    mpWindow->mwidgetLogin->hide();
    mpWindow->mWidgetAfterLogin->show();
    // Showing and hiding widgets queues layout work; it has to run before the widths are read.
    QCoreApplication::processEvents();
    lstCut += cutTexts(mpWindow);
    // The features panel (collaboration, whiteboard, ...).
    mpWindow->mcpushbtnFeature->click();
    QWidget *pFeatures = mpWindow->SidePanel(QStringLiteral("Feature_Window"));
    QVERIFY(pFeatures);
    QTRY_VERIFY(pFeatures->isVisible());
    QCoreApplication::processEvents();
    // Scans the whole top-level window that holds the panel, whether that is the main window or
    // one of its own.
    lstCut += cutTexts(pFeatures->window());
    // The collaboration's float window, with its longer text.
    {
        // Lives in its own block, so it is gone before cleanup deletes the main window it was
        // given.
        CFloatWindow oFloat(mpWindow);
        oFloat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&oFloat));
        oFloat.mlblText->setText(QCoreApplication::translate("CFloatWindow", "Stop Collaboration"));
        QCoreApplication::processEvents();
        lstCut += cutTexts(&oFloat);
    }
    // The whiteboard's save dialog.
    {
        // The typed null settles which constructor is meant. The dialog is only shown and
        // measured; nothing is saved.
        SaveDialog oSave(static_cast<OverlaySaveTarget *>(nullptr), nullptr);
        oSave.show();
        QVERIFY(QTest::qWaitForWindowExposed(&oSave));
        lstCut += cutTexts(&oSave);
    }
    // A widget that stays visible through several scans yields the same message each time.
    lstCut.removeDuplicates();
    QVERIFY2(lstCut.isEmpty(), qPrintable(lstCut.join(QLatin1Char('\n'))));
}

// Every chat bubble, sent or received, short or long, beside a short or a
// long name, lies inside the chat list and shows all of its rows.
void TestLabelsFit::chatBubblesFit()
{
    CBuildTraits::installWidgetFonts();
    mpWindow = new CMainWindow;
    CChatWindow oChat(nullptr, mpWindow);
    oChat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oChat));
    const QString strWord = QStringLiteral("meeting ");
    // The lengths run from 2 characters through 31, 47 and 71 to 239, and end with 120 letters
    // that offer no blank to wrap at.
    const QStringList lstTexts{QStringLiteral("ok"), strWord.repeated(4).trimmed(), strWord.repeated(6).trimmed(),
                               strWord.repeated(9).trimmed(), strWord.repeated(30).trimmed(),
                               QStringLiteral("x").repeated(120)};
    const QStringList lstNames{QStringLiteral("al"), QStringLiteral("Maximiliane Oberhuber-Lindqvist")};
    // Two names, six texts and two directions make 24 calls.
    for (const QString &strName : lstNames) {
        for (const QString &strText : lstTexts) {
            for (bool bSent : {false, true})
                oChat.SlotShwChat(strName, strText, bSent);
        }
    }
    QCoreApplication::processEvents();
    QListWidget *pList = oChat.mlistWidgetChat;
    QStringList lstCut;
    for (int n = 0; n < pList->count(); ++n) {
        QWidget *pBubble = pList->itemWidget(pList->item(n));
        QVERIFY(pBubble);
        // Brings the row into view first, since the positions below are taken relative to the
        // viewport.
        pList->scrollToItem(pList->item(n));
        QCoreApplication::processEvents();
        auto *pText = pBubble->findChild<QTextEdit *>();
        QVERIFY(pText);
        const QRect cOnList(pText->mapTo(pList->viewport(), QPoint(0, 0)), pText->size());
        // The part of the text field that lies within its bubble; if it is narrower than the
        // field, the bubble cuts the text at a side.
        const QRect cShown = cOnList & QRect(pBubble->mapTo(pList->viewport(), QPoint(0, 0)), pBubble->size());
        // Rounded up, so a fraction of a pixel counts: 33.2 becomes 34 and no longer fits a room
        // of 33.
        const int nDocument = qCeil(pText->document()->size().height());
        // right() is the last pixel inside the rectangle: a field at x 10 and 90 px wide ends at
        // 99 and still fits a viewport of 100.
        if (cOnList.right() >= pList->viewport()->width() || cShown.width() < cOnList.width())
            lstCut << QStringLiteral("bubble %1 \"%2\": x %3..%4, list %5, shown %6 of it")
                          .arg(n)
                          .arg(pText->toPlainText().left(20))
                          .arg(cOnList.left())
                          .arg(cOnList.right())
                          .arg(pList->viewport()->width())
                          .arg(cShown.width());
        if (nDocument > pText->viewport()->height())
            lstCut << QStringLiteral("bubble %1 \"%2\": text %3 px high, room %4")
                          .arg(n)
                          .arg(pText->toPlainText().left(20))
                          .arg(nDocument)
                          .arg(pText->viewport()->height());
    }
    QVERIFY2(lstCut.isEmpty(), qPrintable(lstCut.join(QLatin1Char('\n'))));
}

SHELL_TEST_MAIN(TestLabelsFit)
#include "tst_labelsfit.moc"
