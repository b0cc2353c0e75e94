#include "WBAlert.h"

#include "CAlertBox.h"

namespace WBAlert {

void prepare(QMessageBox &oBox)
{
    AlertBox::prepare(oBox, QMessageBox::tr("ALERT"), QString(), AlertBox::Placed | AlertBox::OnTop);
}

void tell(const QString &strText, bool bIcon)
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, QMessageBox::tr("ALERT"), strText,
                      AlertBox::Placed | AlertBox::OnTop | (bIcon ? AlertBox::Picture : AlertBox::NoOption));
    AlertBox::setButtons(oBox, {{QMessageBox::Ok, QMessageBox::tr("Ok")}}, QMessageBox::Ok);
    oBox.exec();
}

bool ask(const QString &strText)
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, QMessageBox::tr("ALERT"), strText);
    AlertBox::setButtons(oBox, {{QMessageBox::Yes, QMessageBox::tr("Yes")}, {QMessageBox::No, QMessageBox::tr("No")}},
                         QMessageBox::Yes);
    return oBox.exec() == QMessageBox::Yes;
}

} // namespace WBAlert
