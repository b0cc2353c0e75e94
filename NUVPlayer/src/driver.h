#ifndef DRIVER_H
#define DRIVER_H

// Readers of the XML command documents that arrive on the display command
// connection (Register and Play records), and of three further documents of
// the same design (panel commands, command lists, media lists).
//
// Every reader walks the children of an element against a fixed tag table:
// an element is taken only when it is the next expected tag, so fields must
// arrive in table order. Unknown elements, text between elements and
// comments are skipped; a missing element makes the reader wait for it.
//
// Each reader keeps its record class-wide (one per program). The caller runs
// ProcessCommand() on the whole document and then reads the record, before
// any other document of that kind is read. ProcessCommand() tells whether
// the document was read at all, so that a caller never acts on values an
// earlier document left behind.

#include <QList>
#include <QMap>
#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>

// ---------------------------------------------------------------- Register

struct RegisterCommand
{
    QString mcStrUserName;   // UN
    QString mcStrPassword;   // Pwd
    QString mcStrRoomCode;   // Rcode
    QString mcStrPar1;       // P1
    QString mnPar2;          // P2 (text, despite its prefix)
    int mnPar3 = 0;          // P3
    QString mcStrPar4;       // P4
    QString mcStrPar5;       // P5
    int mnPar6 = 0;          // P6
    QString mcStrPar7;       // P7
};

class CRegisterCommandXML
{
public:
    enum eRegisterTag {
        eP = 0,
        eUserName,
        ePassword,
        eRoomCode,
        eP1,
        eP2,
        eP3,
        eP4,
        eP5,
        eP6,
        eP7,
        eTagCount,
        eBaseIndex = eUserName
    };
    static const char *const sXMLTags[eTagCount];
    static RegisterCommand sRegisterCommand;

    CRegisterCommandXML();

    // Empties the record, then fills it from the document (NUL-terminated
    // UTF-8). Returns false when the text is no document with a Register root.
    bool ProcessCommand(const char *pcDocument);
    void Parse(xmlDocPtr pDoc, xmlNodePtr pElement);

private:
    int vnIndex = eBaseIndex;
    xmlDocPtr vcDocp = nullptr;
    xmlNodePtr vcCurrentNode = nullptr;
};

// ---------------------------------------------------------------- Play

struct Commands
{
    QString mcstrOSType;
    int mnOperation = 0;
    int mnUserHandle = 0;
    QString mcstrUserNickName;
    QString mcstrLocalIP;
};

struct FileSelected
{
    QString mcstrFileName;
};

typedef QList<FileSelected> FileSelectedVector;

struct CServerCommands
{
    Commands mcCommands;
    FileSelected mcFileSelected;               // left empty by the reader
    FileSelectedVector mcFileSelectedVector;
};

class CServerCommandsXML
{
public:
    enum eServerTag {
        ePlay = 0,
        eCommands,
        eOSType,
        eOperation,
        eUserHandle,
        eUserNickName,
        eLocalIP,
        eFileSelected,
        eFile,
        eTagCount,
        eMsgBase = eOSType,
        eFileBase = eFile
    };
    static const char *const sXMLTags[eTagCount];
    static CServerCommands sServerCommands;

    CServerCommandsXML();

    // Empties the file list, then reads every Commands group of the document.
    // The other fields keep what the last document supplying them gave.
    // Returns false when the text is no document with a Play root.
    bool ProcessCommand(const char *pcDocument);
    void ParseServerCommands(xmlDocPtr pDoc, xmlNodePtr pElement);
    void ParseSelectedFile(xmlDocPtr pDoc, xmlNodePtr pElement);

    // Whether the last document read carried an Operation element. A Play
    // record without one leaves the previous Operation in the record.
    bool operationSupplied() const { return mbOperationSupplied; }

private:
    int vnMsgIndex = eMsgBase;
    int vnFileIndex = eFileBase;
    xmlDocPtr vcDocp = nullptr;
    xmlNodePtr vcCurrentNode = nullptr;
    bool mbOperationSupplied = false;
};

// ---------------------------------------------------------------- Panel

struct PanelCommand
{
    QString mcStrUserName;
    QString mcStrPassword;
    QString mcStrCommand;
    QString mcStrPar1;
    int mnPar2 = 0;
    int mnPar3 = 0;
    QString mcStrPar4;
    QString mcStrPar5;
    int mnPar6 = 0;
    QString mcStrPar7;
};

class CPanelCommandXML
{
public:
    enum ePanelTag {
        eP = 0,
        eUserName,
        ePassword,
        eCommand,
        eP1,
        eP2,
        eP3,
        eP4,
        eP5,
        eP6,
        eP7,
        eTagCount,
        eBaseIndex = eUserName
    };
    static const char *const sXMLTags[eTagCount];
    static PanelCommand sPanelCommand;

    CPanelCommandXML();
    bool ProcessCommand(const char *pcDocument);
    void Parse(xmlDocPtr pDoc, xmlNodePtr pElement);

private:
    int vnIndex = eBaseIndex;
    xmlDocPtr vcDocp = nullptr;
    xmlNodePtr vcCurrentNode = nullptr;
};

// ---------------------------------------------------------------- Command list

struct CommandsInfo
{
    int mnP = 0;
    int mnCh = 0;
    QString mcstrUserName;
    QString mcstrCommand;
    QString mcstrPRM;
};

class CCommandXML
{
public:
    enum eCommandTag {
        eCKSBCommand = 0,
        eCommand,
        eP,
        eCh,
        eUserName,
        eCmd,
        ePrm,
        eTagCount,
        eBaseIndex = eP
    };
    static const char *const sXMLTags[eTagCount];
    static CommandsInfo sCommandsDetails;

    // Reads the document: every Command group in turn, later values
    // overwriting earlier ones. A wrong root is reported and its Command
    // children are read all the same.
    explicit CCommandXML(const char *pcDocument);
    void ParseCmd(xmlDocPtr pDoc, xmlNodePtr pElement);
    bool isRead() const { return mbRead; }

private:
    int vnIndex = eBaseIndex;
    xmlDocPtr vcDocp = nullptr;
    xmlNodePtr vcCurrentNode = nullptr;
    bool mbRead = false;
};

// ---------------------------------------------------------------- Media list

struct MediaInformation
{
    int mnSNO = 0;
    int mnMedID = 0;
    QString mcstrMOrgName;
    QString mcstrMedSysName;
    QString mcstrUser;
    QString mcstrFType;
    QString mcstrFSize;
    QString mcstrFDate;
};

typedef QMap<QString, MediaInformation> MediaMap;

class CMediaXML
{
public:
    enum eMediaTag {
        eRss = 0,
        eMedia,
        eSNO,
        eMedID,
        eMOrgName,
        eMedSysName,
        eUser,
        eFType,
        eFSize,
        eFDate,
        eTagCount,
        eBaseIndex = eSNO
    };
    static const char *const sXMLTags[eTagCount];
    static MediaMap sMediaMap;

    // Empties the map, then stores one entry per Media group under its
    // MOrgName (a later entry of the same name replaces the earlier one).
    // A wrong root stops the reading.
    explicit CMediaXML(const char *pcDocument);
    void Parse(xmlDocPtr pDoc, xmlNodePtr pElement);
    bool isRead() const { return mbRead; }

private:
    int vnIndex = eBaseIndex;
    xmlDocPtr vcDocp = nullptr;
    xmlNodePtr vcCurrentNode = nullptr;
    bool mbRead = false;
};

#endif
