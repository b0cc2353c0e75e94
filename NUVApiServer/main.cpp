#include "cserver.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication oApp(argc, argv);
    CServer oServer;
    return oApp.exec();
}
