/*
 * Holds the one traits object that tells the two builds apart and derives the program's fonts from
 * it. install() comes first, because both font steps fall back to defaults without traits.
 */
#include "CBuildTraits.h"

#include "CFontSubstitutes.h"

#include <QApplication>
#include <QFont>

#include <memory>

static std::unique_ptr<CBuildTraits> s_pTraits;

CBuildTraits::~CBuildTraits() = default;

void CBuildTraits::install(CBuildTraits *pTraits)
{
    // Deletes the traits installed before, so a pointer kept from current() dangles after a second
    // install.
    s_pTraits.reset(pTraits);
}

const CBuildTraits *CBuildTraits::current()
{
    return s_pTraits.get();
}

void CBuildTraits::prepareFonts()
{
    installFontSubstitutes();
    QApplication::setFont(QFont(QStringLiteral("verdana")));
    const CBuildTraits *pTraits = current();
    // Qt reads this variable when the application object starts up, so setting it later has no
    // effect.
    if (pTraits && !pTraits->isGateway() && !qEnvironmentVariableIsSet("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "72");
}

void CBuildTraits::installWidgetFonts()
{
    const CBuildTraits *pTraits = current();
    const QFont oWidgetFont(QApplication::font().family(), pTraits ? pTraits->widgetFontPoints() : 9);
    static const char *const s_aClasses[] = {
        "QCheckBox", "QLabel", "QLineEdit", "QWidget", "QPushButton",
        "QToolButton", "QAbstractButton", "QTableWidget", "QComboBox" };
    for (const char *pszClass : s_aClasses)
        QApplication::setFont(oWidgetFont, pszClass);
}
