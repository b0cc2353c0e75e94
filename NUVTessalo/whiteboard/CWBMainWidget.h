#ifndef CWBMAINWIDGET_H
#define CWBMAINWIDGET_H

#include <QMainWindow>

#include "ui_CWBMainWidget.h"

// The whiteboard window; the controller puts the primary board view in
// place of the form's central widget.
class CWBMainWidget : public QMainWindow, public Ui::MainWidget
{
    Q_OBJECT
public:
    explicit CWBMainWidget(QWidget *pParent = nullptr);
};

#endif
