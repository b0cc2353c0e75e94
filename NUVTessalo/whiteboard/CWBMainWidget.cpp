/*
 * Builds the whiteboard window from its form, with title and icon.
 */
#include "CWBMainWidget.h"

#include <QIcon>

CWBMainWidget::CWBMainWidget(QWidget *pParent) : QMainWindow(pParent)
{
    setupUi(this);
    setWindowTitle(tr("WhiteBoard"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
}
