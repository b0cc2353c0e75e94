// Not a test: the desktop's file manager for a drag of files onto another
// program's window, in a process of its own on the X server of $DISPLAY.
// A small window at X,Y starts a drag of the files as "file:" URLs when the
// left button goes down on it; the test moves the pointer (xdotool) from
// there to the target and lets the button go. The drop reaches the target
// through the X server's drag-and-drop protocol, as a file manager's does.
//
//   drag_source X Y FILE...
//
// Reports on standard output: "ready <window id>" once the window is shown,
// then "dropped copy" or "dropped none" (the target refused it, or the button
// went up before the target answered) after each drag; ends on "quit" or
// when its input closes.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &strLine)
{
    std::fputs(strLine.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class DragSource : public QWidget
{
public:
    explicit DragSource(const QList<QUrl> &lstUrls) : mlstUrls(lstUrls)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setWindowTitle(QStringLiteral("drag source"));
        setStyleSheet(QStringLiteral("background-color: rgb(240, 160, 20);"));
        resize(40, 40);
    }

protected:
    void mousePressEvent(QMouseEvent *pEvent) override
    {
        if (pEvent->button() != Qt::LeftButton)
            return;
        QDrag *pDrag = new QDrag(this);
        QMimeData *pData = new QMimeData;
        pData->setUrls(mlstUrls);
        pDrag->setMimeData(pData);
        const Qt::DropAction eAction = pDrag->exec(Qt::CopyAction, Qt::CopyAction);
        say(eAction == Qt::CopyAction ? QStringLiteral("dropped copy") : QStringLiteral("dropped none"));
    }

private:
    QList<QUrl> mlstUrls;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: drag_source X Y FILE...\n");
        return 2;
    }
    QApplication oApp(argc, argv);
    QList<QUrl> lstUrls;
    for (int i = 3; i < argc; ++i)
        lstUrls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    DragSource oSource(lstUrls);
    oSource.move(QString::fromLatin1(argv[1]).toInt(), QString::fromLatin1(argv[2]).toInt());
    oSource.show();
    QTimer oShown;
    QObject::connect(&oShown, &QTimer::timeout, [&]() {
        if (!oSource.windowHandle() || !oSource.windowHandle()->isExposed())
            return;
        oShown.stop();
        say(QStringLiteral("ready ") + QString::number(oSource.winId()));
    });
    oShown.start(50);
    QSocketNotifier oInput(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&oInput, &QSocketNotifier::activated, [&]() {
        char szBuffer[256];
        const ssize_t nRead = ::read(STDIN_FILENO, szBuffer, sizeof szBuffer);
        if (nRead <= 0 || QByteArray(szBuffer, int(nRead)).contains("quit"))
            QApplication::quit();
    });
    return oApp.exec();
}
