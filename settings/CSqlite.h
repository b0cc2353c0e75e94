#ifndef CSQLITE_SETTINGS_H
#define CSQLITE_SETTINGS_H

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class CMainWindow;
class CStyleLoad;

// The settings program's wrapper around one MySQL connection to the unit
// database (despite its name it has nothing to do with SQLite). Each user
// connects, runs its statements and disconnects; failures are shown in the
// brand message box and not returned.
class CSqlite : public QObject
{
    Q_OBJECT
public:
    CSqlite(CMainWindow *pOwner, QObject *pParent = nullptr);
    ~CSqlite() override;

    void ConnectToDatabase();
    // Prepares and runs one statement; values go in as bound "?" values,
    // never as part of the text.
    void ExecuteCmd(const QString &strStatement, const QVariantList &lstValues = QVariantList());
    void DisconnectToDatabase();
    void ShwMsgBox(const QString &strMessage);

    bool isOpen() const { return mdbUnit.isOpen(); }

private:
    CStyleLoad *mpStyleLoad;
    CMainWindow *mpOwner;
    QSqlDatabase mdbUnit;
    QSqlQuery mqQuery;
};

#endif
