// The room display as a room user meets it (RoomDisplayUser.h).
#include "RoomDisplayUser.h"

#include "TestEnv.h"
#include "XdotoolDrag.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSize>

// The operations here start short-lived X tools through run(), which points them at the display
// and lets command() put them in its namespace, and read the answers from the tools' text output.
// A caller gets a window's id and place from window() and passes that id to clickOn(), which
// clicks only when the pointer really is over that window. type() names no window, so a click that
// gives the right one the focus comes first. addKeys() alone changes the object: it records the
// keycodes it fills, and the destructor empties them.
RoomDisplayUser::RoomDisplayUser(const QString &strDisplay, const QString &strNetns)
    : mstrDisplay(strDisplay)
    , mstrNetns(strNetns)
{
}

RoomDisplayUser::~RoomDisplayUser()
{
    // An empty right side unbinds a keycode. The list holds only keycodes that addKeys() bound
    // itself, so the rest of the keymap stays.
    for (int nKeycode : qAsConst(mlstAddedKeycodes))
        run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode %1 =").arg(nKeycode)});
}

QStringList RoomDisplayUser::command(const QString &strProgram, const QStringList &lstArgs) const
{
    if (mstrNetns.isEmpty())
        return QStringList{strProgram} + lstArgs;
    // With namespace "room1", a click becomes "ip netns exec room1 xdotool click 1". No shell is
    // involved, so arguments need no quoting.
    return QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), mstrNetns, strProgram}
        + lstArgs;
}

QString RoomDisplayUser::run(const QString &strProgram, const QStringList &lstArgs, bool *pbOk) const
{
    QProcess oRun;
    QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
    oEnv.insert(QStringLiteral("DISPLAY"), mstrDisplay);
    oRun.setProcessEnvironment(oEnv);
    const QStringList lstCommand = command(strProgram, lstArgs);
    oRun.start(lstCommand.first(), lstCommand.mid(1));
    // The scenario's own client runs on this thread: the wait keeps its
    // event loop going.
    const bool bOk = TestEnv::waitSucceeded(oRun, 60000);
    // Output is returned after a failure too, so a caller that must tell "failed" from "printed
    // nothing" has to pass pbOk.
    if (pbOk)
        *pbOk = bOk;
    return QString::fromUtf8(oRun.readAllStandardOutput());
}

QRect RoomDisplayUser::window(const QString &strTitle, QString *pstrId) const
{
    // xdotool takes the name as a regular expression: escaping and anchoring it keeps "SAVE" from
    // matching "SAVE AS". The status is not asked for, since no match simply leaves the loop
    // nothing to do.
    const QString strIds = run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QLatin1Char('^') + QRegularExpression::escape(strTitle) + QLatin1Char('$')});
    for (const QString &strId : strIds.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString strInfo = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), strId.trimmed()});
        // The minus sign is allowed because a window may start left of or above the screen:
        // "Absolute upper-left X:  -20" gives -20.
        auto value = [&strInfo](const char *pszField) {
            const QRegularExpressionMatch oMatch =
                QRegularExpression(QLatin1String(pszField) + QStringLiteral(":\\s+(-?\\d+)")).match(strInfo);
            return oMatch.hasMatch() ? oMatch.captured(1).toInt() : -1;
        };
        // Shown: mapped, and its parents too (search --onlyvisible asks the
        // same, but a window may go between the two calls).
        if (!strInfo.contains(QLatin1String("IsViewable")))
            continue;
        const QRect cPlace(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                           value("Height"));
        if (pstrId)
            *pstrId = strId.trimmed();
        return cPlace;
    }
    // *pstrId is left untouched here, so callers go by the rectangle's validity.
    return QRect();
}

QSize RoomDisplayUser::displaySize() const
{
    const QRegularExpressionMatch oSize = QRegularExpression(QStringLiteral("dimensions:\\s+(\\d+)x(\\d+)"))
                                              .match(run(QStringLiteral("xdpyinfo"), {}));
    // "dimensions:    1920x1080 pixels" gives 1920 x 1080; without such a line the size is
    // invalid, which isValid() tells.
    return oSize.hasMatch() ? QSize(oSize.captured(1).toInt(), oSize.captured(2).toInt()) : QSize();
}

QString RoomDisplayUser::clickOn(const QString &strId, const QPoint &cAt) const
{
    bool bOk = false;
    // Moving and asking in one xdotool call reads the location right after the move. The id comes
    // back in decimal, as window() got it from the search, so the two compare as text.
    const QString strWhere = run(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(cAt.x()), QString::number(cAt.y()),
                                  QStringLiteral("getmouselocation"), QStringLiteral("--shell")},
                                 &bOk);
    if (!bOk)
        return QStringLiteral("xdotool could not move the pointer to %1,%2").arg(cAt.x()).arg(cAt.y());
    const QRegularExpressionMatch oWindow = QRegularExpression(QStringLiteral("WINDOW=(\\d+)")).match(strWhere);
    if (!oWindow.hasMatch() || oWindow.captured(1) != strId)
        return QStringLiteral("at %1,%2 the pointer is on window %3, not on %4")
            .arg(cAt.x())
            .arg(cAt.y())
            .arg(oWindow.captured(1), strId);
    run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}, &bOk);
    return bOk ? QString() : QStringLiteral("xdotool could not click");
}

bool RoomDisplayUser::stroke(const QList<QPoint> &lstPoints) const
{
    // A stroke needs separate points for the press and the release.
    if (lstPoints.size() < 2)
        return false;
    bool bOk = false;
    run(QStringLiteral("xdotool"), xdotoolDragArgs(lstPoints), &bOk);
    return bOk;
}

bool RoomDisplayUser::type(const QString &strText) const
{
    bool bOk = false;
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), strText},
        &bOk);
    return bOk;
}

QString RoomDisplayUser::addKeys(const QStringList &lstKeysyms)
{
    bool bOk = false;
    const QString strMap = run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}, &bOk);
    if (!bOk)
        return QStringLiteral("xmodmap could not read the keymap");
    QList<int> lstFree;
    // Lines "keycode  93 =" carry nothing; the highest first, away from the
    // keys of a real keyboard.
    const QRegularExpression reFree(QStringLiteral("^keycode\\s+(\\d+)\\s*=\\s*$"),
                                    QRegularExpression::MultilineOption);
    // The map lists keycodes in ascending order, so prepending reverses them: free 93, 97 and 248
    // become 248, 97, 93, and 248 is taken first.
    for (QRegularExpressionMatchIterator it = reFree.globalMatch(strMap); it.hasNext();)
        lstFree.prepend(it.next().captured(1).toInt());
    for (const QString &strKeysym : lstKeysyms) {
        // Word boundaries keep "acute" from being found in "eacute". The map is the one read at
        // the start, so a keysym listed twice takes two keycodes.
        if (strMap.contains(QRegularExpression(QStringLiteral("=.*\\b%1\\b").arg(strKeysym))))
            continue;
        if (lstFree.isEmpty())
            return QStringLiteral("no free keycode for %1").arg(strKeysym);
        const int nKeycode = lstFree.takeFirst();
        run(QStringLiteral("xmodmap"),
            {QStringLiteral("-e"), QStringLiteral("keycode %1 = %2").arg(nKeycode).arg(strKeysym)}, &bOk);
        if (!bOk)
            return QStringLiteral("xmodmap could not put %1 on keycode %2").arg(strKeysym).arg(nKeycode);
        // Recorded one by one, so that after an early return for a later keysym the destructor
        // still gives back those already bound.
        mlstAddedKeycodes << nKeycode;
    }
    return QString();
}
