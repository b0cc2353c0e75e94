// NUVViewer: the room unit's viewer. Shows what presenters send to port 9990
// full screen on the room display and answers the client's viewer link on
// 127.0.0.1:9991.
#include "CViewer.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    CViewer oViewer;
    if (!oViewer.start(9990, 9991))
        return 1;
    return app.exec();
}
