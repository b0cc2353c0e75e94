#ifndef CPREFRENCES_H
#define CPREFRENCES_H

#include <QObject>

class CNUVMaster;

// The client preferences of one room login: whether collaboration uses the
// touch mouse pad, whether the client slides itself to the screen edge after
// login and after how many seconds. Values are check states (0 off, 2 on).
// The engine makes a fresh object at every participant login, so every login
// starts from the defaults; each change is also recorded as a row of the
// local store's PrefrenceTable, which nothing reads back.
class CPrefrences : public QObject
{
public:
    // pParent is accepted and not used: the engine owns the object.
    CPrefrences(CNUVMaster *pMaster, QObject *pParent = nullptr);

    void SetInitalValue();
    void ReadPrefrencesTable();

    int GetMousePadVal() const { return mnMousePad; }
    void SetMousePadVal(int nValue) { mnMousePad = nValue; }
    int GetAutoHideVal() const { return mnAutoHide; }
    void SetAutoHideVal(int nValue) { mnAutoHide = nValue; }
    int GetAutoHideTimeVal() const { return mnAutoHideTime; }
    void SetAutoHideTimeVal(int nValue) { mnAutoHideTime = nValue; }

    // Records preference nPref (0 mouse pad, 1 auto hide) with its two
    // values: the existing rows of that preference are updated, or one row is
    // inserted. The members are left alone (the caller sets them).
    void SetPrefrenceTable(int nPref, int nValue1, int nValue2);

private:
    CNUVMaster *mpMaster;
    int mnMousePad = 0;
    int mnAutoHide = 0;
    int mnAutoHideTime = 10;
};

#endif
