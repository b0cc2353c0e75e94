/*
 * Builds Qt style sheet text from the brand name held in mstrAppName, the one piece of state these
 * sheets depend on. Short sheets go through pick(), which takes one literal per brand; longer ones
 * are put together piece by piece, with thinScrollBar() filling in a handle colour. The name is
 * compared at the time of the call, so setAppName() has to come first, and a sheet already handed
 * to a widget does not follow a later change. The comparison is exact: "oro" in small letters
 * matches neither brand.
 */
#include "CStyleLoad.h"

CStyleLoad::~CStyleLoad() = default;

// The brand tests exclude each other, since both compare the same name. For any other name the
// result is a null QString, which sets no rules. The literals are read as Latin-1, so characters
// outside it would come out garbled.
QString CStyleLoad::pick(const char *pszTessalo, const char *pszOro) const
{
    if (isTessalo())
        return QString::fromLatin1(pszTessalo);
    if (isOro())
        return QString::fromLatin1(pszOro);
    return QString();
}

// The thin vertical scroll bar, in a handle colour.
static QString thinScrollBar(const char *pszHandle)
{
    // %1 takes a bare "r,g,b" list: "64,64,65" becomes rgb(64,64,65). Another percent sign
    // followed by a digit in this text would be read as a place marker too.
    return QStringLiteral(
               "QScrollBar:vertical{background:transparent;width:5px;height:10px;margin:22px 0px 22px 0px;}"
               "QScrollBar::handle:vertical{background:rgb(%1);width:5px;min-height:5px;height:5px;}"
               "QScrollBar::add-line:vertical{border-top:5px solid transparent;background:none;height:10px;}"
               "QScrollBar::sub-line:vertical{border:none;background:none;height:10px;}")
        .arg(QLatin1String(pszHandle));
}

// Rules with #name reach only widgets with that objectName, so renaming a widget silently drops
// its colours. Nothing here applies to other brands, unlike in the participant, media and chat
// sheets.
QString CStyleLoad::LoadMainWindowCss() const
{
    if (isTessalo())
        return QStringLiteral(
            "QComboBox QAbstractItemView {selection-background-color: rgba(40, 126, 210, 255);selection-color: white;}"
            "QPushButton#mcpushBtnLogin{background-color:rgb(27,127,197);color:rgb(255, 255, 255);}"
            "QLabel#mlabelVersion{color:rgb(27, 127, 197);}"
            "QLabel#mlabelPowerd{color:rgb(27,127,197);}");
    if (isOro())
        return QStringLiteral(
            "QComboBox QAbstractItemView {selection-background-color: rgba(64, 64, 65, 255);selection-color: white;}"
            "QPushButton#mcpushBtnLogin{background-color:rgb(196,15,57);color:rgb(255, 255, 255);}"
            "QLabel#mlabelVersion,QLabel#mlabelPowerd{color:rgb(64, 64, 65);}");
    return QString();
}

QString CStyleLoad::LoadParticipantWindowCss() const
{
    QString strSheet;
    if (isTessalo()) {
        strSheet += QStringLiteral("QPushButton#mbtnLogout{background-color:rgb(27,127,197);color:rgb(255, 255, 255);}");
        strSheet += QStringLiteral(
            "QLabel#mlblName,QLabel#mLabelVersion,QLabel#mlblParticipantName,QLabel#mlblDisplayControl,"
            "QLabel#mlblDisplayStatus,QLabel#mlblChat,QLabel#mlblFileTransfer{color:rgb(27,127,197);}");
        strSheet += thinScrollBar("40,126,210");
    } else if (isOro()) {
        strSheet += QStringLiteral("QPushButton#mbtnLogout{background-color:rgb(196,15,57);color:rgb(255, 255, 255);}");
        strSheet += QStringLiteral(
            "QLabel#mlblParticipantName,QLabel#mlblDisplayControl,QLabel#mlblDisplayStatus,QLabel#mlblChat,"
            "QLabel#mlblFileTransfer{color:rgb(196,15,57);}");
        // In this brand the name and version labels are grey while the other labels are red, so
        // they need a rule of their own; the blue brand covers them all in one.
        strSheet += QStringLiteral("QLabel#mlblName,QLabel#mLabelVersion{color:rgb(64,64,65);}");
        strSheet += thinScrollBar("64,64,65");
    }
    // Added outside the brand branches: with an empty brand name the sheet consists of just this
    // rule and the mlblRoom one.
    strSheet += QStringLiteral(
        "QTableWidget{color:rgb(64,64,65);selection-color:white;selection-background-color:rgb(129,130,133);}");
    strSheet += QStringLiteral("QLabel#mlblRoom{color:rgb(64,64,65);}");
    return strSheet;
}

QString CStyleLoad::LoadMediaWindowCss() const
{
    QString strSheet;
    const bool bOro = isOro();
    // Past this test a false bOro can only mean the blue brand, which the choices below rely on; a
    // third brand let in here would get the blue texts.
    if (isTessalo() || bOro) {
        strSheet += bOro ? QStringLiteral("QWidget#mcWidgetPlayer{background-color:rgb(64,64,65);}")
                         : QStringLiteral("QWidget#mcWidgetPlayer{background-color:rgb(62,146,206);}");
        strSheet += bOro ? QStringLiteral("QTableWidget:disabled{background-color:rgb(64,64,65);color:white;}")
                         : QStringLiteral("QTableWidget:disabled{background-color:rgb(135,206,250);color:white;}");
        strSheet += bOro ? QStringLiteral("QHeaderView::section{color:rgb(196,15,57);background-color:rgb(241,241,241);"
                                          "selection-color:white;selection-background-color:rgb(129,130,133);}")
                         : QStringLiteral("QHeaderView::section{color:rgb(40,126,210);background-color:rgb(241,241,241);}");
        strSheet += thinScrollBar("40,126,210");
        strSheet += QStringLiteral("QSlider::groove:horizontal{border:1px solid #bbb;background:white;height:5px;border-radius:4px;}");
        strSheet += bOro ? QStringLiteral("QSlider::sub-page:horizontal{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #bbf,stop:1 #c40f39);"
                                          "border:1px solid #777;height:10px;border-radius:4px;}")
                         : QStringLiteral("QSlider::sub-page:horizontal{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #bbf,stop:1 #55f);"
                                          "border:1px solid #777;height:10px;border-radius:4px;}");
        strSheet += bOro ? QStringLiteral("QSlider::handle:horizontal{background:#c40f39;border:1px solid #777;width:5px;height:5px;"
                                          "margin-top:-5px;margin-bottom:-5px;border-radius:4px;}")
                         : QStringLiteral("QSlider::handle:horizontal{background:white;border:1px solid #777;width:5px;height:5px;"
                                          "margin-top:-5px;margin-bottom:-5px;border-radius:4px;}");
        // The extra :disabled state makes these more specific than the :horizontal rules above, so
        // they win on a disabled slider in both brands.
        strSheet += QStringLiteral(
            "QSlider::sub-page:horizontal:disabled{background:#bbb;border-color:#999;}"
            "QSlider::add-page:horizontal:disabled{background:#eee;border-color:#999;}"
            "QSlider::handle:horizontal:disabled{background:#eee;border:1px solid #aaa;border-radius:4px;}");
        const char *pszVertical = bOro ? "196,15,57" : "62,146,206";
        // One arg() call fills all three markers, because it replaces every occurrence of the
        // lowest-numbered one: for the red brand the handle and both page parts become
        // rgb(196,15,57).
        strSheet += QStringLiteral(
                        "QSlider::groove:vertical{background:red;position:absolute;left:9px;right:9px;}"
                        "QSlider::handle:vertical{height:5px;background:rgb(%1);margin:0 -8px;}"
                        "QSlider::add-page:vertical{background:rgb(%1);}"
                        "QSlider::sub-page:vertical{background:rgb(%1);}")
                        .arg(QLatin1String(pszVertical));
        strSheet += bOro ? QStringLiteral("QPushButton#mcPushBtnMyMedia,QPushButton#mcPushBtnAddMedia,QPushButton#mcPushBtnDeleteMedia"
                                          "{color:white;background-color:rgb(64,64,65);border:none;}")
                         : QStringLiteral("QPushButton#mcPushBtnMyMedia,QPushButton#mcPushBtnAddMedia,QPushButton#mcPushBtnDeleteMedia"
                                          "{color:white;background-color:rgb(27,127,197);border:none;}");
    }
    // Comes after the QTableWidget:disabled rule but does not undo it: a selector with a
    // pseudo-state is more specific, so a disabled table keeps its brand background. For other
    // brand names this is the whole sheet.
    strSheet += QStringLiteral("QTableWidget{color:rgb(64,64,65);background-color:white;selection-color:white;"
                               "selection-background-color:rgb(129,130,133);}");
    return strSheet;
}

QString CStyleLoad::LoadChatWindowCss() const
{
    QString strSheet;
    const bool bOro = isOro();
    if (isTessalo() || bOro) {
        const char *pszAccent = bOro ? "196,15,57" : "40,126,210";
        // Written out instead of calling thinScrollBar(), whose bar is 5px wide with margins; this
        // one is 10px wide, with 20px line buttons and no margin.
        strSheet += QStringLiteral(
                        "QScrollBar:vertical{background:transparent;width:10px;}"
                        "QScrollBar::handle:vertical{background:rgb(%1);}"
                        "QScrollBar::add-line:vertical{border-top:5px solid transparent;background:none;height:20px;}"
                        "QScrollBar::sub-line:vertical{border:none;background:none;height:20px;}")
                        .arg(QLatin1String(pszAccent));
        // Chosen by the text box's "send" property: "true" gives accent text on white, "false"
        // white text on the accent. Qt does not re-evaluate such selectors when a property
        // changes, so set it before the sheet is applied or polish the widget again.
        strSheet += QStringLiteral("QTextEdit[send=\"true\"]{background-color:white;color:rgb(%1);"
                                   "border:1px solid rgb(230,230,230);border-radius:10px;}")
                        .arg(QLatin1String(pszAccent));
        strSheet += QStringLiteral("QTextEdit[send=\"false\"]{background-color:rgb(%1);color:white;"
                                   "border:1px solid rgb(230,230,230);border-radius:10px;}")
                        .arg(QLatin1String(pszAccent));
        strSheet += bOro ? QStringLiteral("QLabel#mlabelParticipant{background-color:rgb(241,241,241);color:rgb(196,15,57);}")
                         : QStringLiteral("QLabel#mlabelParticipant{background-color:rgb(241,241,241);color:rgb(62,147,206);}");
        strSheet += bOro ? QStringLiteral("QLabel#mlblName{background-color:rgb(196,15,57);color:white;}")
                         : QStringLiteral("QLabel#mlblName{background-color:rgb(26,146,206);color:white;}");
        strSheet += bOro ? QStringLiteral("QPushButton#mbtnSend{background-color:rgb(64,64,65);color:white;}")
                         : QStringLiteral("QPushButton#mbtnSend{background-color:rgb(27,127,197);color:white;}");
    }
    strSheet += QStringLiteral("QTableWidget{color:rgb(64,64,65);background-color:rgb(241,241,241);selection-color:white;"
                               "selection-background-color:rgb(129,130,133);}");
    return strSheet;
}

QString CStyleLoad::LoadFileTransferWindowCss() const
{
    return pick("QPushButton{background-color:rgb(27,127,197);color: rgb(255, 255, 255);}",
                "QPushButton{background-color:rgb(64,64,65);color: rgb(255, 255, 255);}");
}

// The red brand's handle is red here, while the participant sheet passes grey to the same helper,
// so the two are not interchangeable.
QString CStyleLoad::LoadScrollBarCss() const
{
    if (isTessalo())
        return thinScrollBar("40,126,210");
    if (isOro())
        return thinScrollBar("196,15,57");
    return QString();
}

QString CStyleLoad::LoadPushBtnCss() const
{
    // A bare type selector: set on a container, it colours the push buttons inside it as well, so
    // set it on a single button to limit the effect.
    return pick("QPushButton{background-color:rgb(27,127,197);color: rgb(255, 255, 255);}",
                "QPushButton{background-color:rgb(64, 64, 65);color: rgb(255, 255, 255);}");
}

QString CStyleLoad::LoadToolButton() const
{
    return pick("QToolButton{border:none;color: rgb(27, 127, 197);}",
                "QToolButton{border:none;color: rgb(64, 64, 65);}");
}

QString CStyleLoad::LoadCheckBoxCss() const
{
    return pick("QCheckBox{color: rgb(62, 147, 206);}", "QCheckBox{color:rgb(64,64, 65);}");
}

QString CStyleLoad::LoadLabelNoBorderCss() const
{
    return pick("QLabel{color: rgb(62, 147, 206);border-style: none;}",
                "QLabel{color: rgb(196,15,57);border-style: none;}");
}

QString CStyleLoad::LoadClientPrefLabelCss() const
{
    return pick("QLabel{color: rgb(62, 147, 206);font: 75 16pt Verdana;}",
                "QLabel{color: rgb(196,15,57);font: 75 16pt Verdana;}");
}

QString CStyleLoad::LoadMousePadWidgetCss() const
{
    // Adjacent literals join into one string, so each argument holds two rules and the comma marks
    // where the second brand starts. QWidget also matches buttons; the rule after it gives them
    // the same background plus white text, so they blend into the pad.
    return pick("QWidget{background-color:rgb(27,127,197);}"
                "QPushButton{background-color:rgb(27, 127, 197);color: rgb(255, 255, 255);}",
                "QWidget{background-color:rgb(179, 179, 179);}"
                "QPushButton{background-color:rgb(179, 179, 179);color: rgb(255, 255, 255);}");
}
