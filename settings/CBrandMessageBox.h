#ifndef CBRANDMESSAGEBOX_H
#define CBRANDMESSAGEBOX_H

#include <QMessageBox>
#include <QString>

// The settings program's message box: no parent, stays on top, placed at a
// third of the whole desktop's width and height plus 20 pixels, titled with
// the brand ("Tessalo" or "Oro") and showing the brand's icon as window icon
// and message icon; for any other brand value neither title nor icon. Runs
// modally and returns the button pressed.
namespace BrandMessageBox {

int show(const QString &strBrand, const QString &strText,
         QMessageBox::StandardButtons eButtons = QMessageBox::Ok,
         QMessageBox::StandardButton eDefault = QMessageBox::NoButton);

// Object name of every box, so that a box can be found among the windows.
extern const char *const kObjectName;

} // namespace BrandMessageBox

#endif
