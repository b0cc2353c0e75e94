/*
 * Turns XML text held in C strings into plain records, one parser class for each document kind. A
 * call goes from openDocument, which parses the text and checks the root name, to a walk over the
 * elements. A group parser then copies element text into fields through storeText and storeInt.
 * Child elements are taken strictly in the order of the class's tag table. Results land in static
 * records that all instances of a class share, so a later document overwrites them and a caller
 * must read them first. The tree is freed before the entry point returns, so no node may be kept.
 */
#include "driver.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Documents come from the network: they never make the parser open files or
// URLs (no external entities, no DTD fetched over the net).
xmlParserInputPtr refuseExternalEntity(const char *, const char *, xmlParserCtxtPtr)
{
    // A null input makes libxml2 treat the entity as one that could not be loaded, so nothing
    // outside the given text is read.
    return nullptr;
}

// Returns a tree the caller must free with xmlFreeDoc, or null for null, oversized or malformed
// input.
xmlDocPtr parseDocument(const char *pcDocument)
{
    // The loader is a process-wide libxml2 setting. Initialising a function-local static installs
    // it once, before the first parse, even if several threads arrive together.
    static const bool sbLoaderSet = [] {
        xmlSetExternalEntityLoader(refuseExternalEntity);
        return true;
    }();
    Q_UNUSED(sbLoaderSet);
    if (!pcDocument)
        return nullptr;
    const size_t nLength = std::strlen(pcDocument);
    // xmlReadMemory takes its size as an int; without this test a longer text would be cast to a
    // wrong or negative length.
    if (nLength > size_t(INT_MAX))
        return nullptr;
    // XML_PARSE_NOENT is not among the options, so entity references stay in the tree as nodes of
    // their own and elementText has to resolve them. The two NO... message flags keep libxml2
    // quiet, leaving openDocument to report a failure.
    return xmlReadMemory(pcDocument, int(nLength), nullptr, nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

// Accepts a null node and skips the text, comment and blank nodes that libxml2 keeps between
// elements. The name comparison is case-sensitive and ignores the namespace.
bool isElement(xmlNodePtr pNode, const char *pcName)
{
    return pNode && pNode->type == XML_ELEMENT_NODE
        && xmlStrcmp(pNode->name, reinterpret_cast<const xmlChar *>(pcName)) == 0;
}

// The element's direct text and CDATA children with entity references
// resolved; text inside child elements does not count. Null when there is none.
xmlChar *elementText(xmlDocPtr pDoc, xmlNodePtr pNode)
{
    return xmlNodeListGetString(pDoc, pNode->xmlChildrenNode, 1);
}

// libxml2 holds text as UTF-8, hence fromUtf8. Unlike storeInt, missing text clears the field
// instead of leaving it. The caller still owns pcText and frees it.
void storeText(xmlChar *pcText, QString &strField)
{
    strField = pcText ? QString::fromUtf8(reinterpret_cast<const char *>(pcText)) : QString();
}

// Decimal in the manner of strtol: leading blanks, optional sign, digits up
// to the first other character; no digits give 0; out of range gives the
// nearest 32-bit limit. No text leaves the field as it was.
void storeInt(xmlChar *pcText, int &nField)
{
    if (!pcText)
        return;
    // Read in 64 bits so that a value beyond int can be seen and clamped: "3000000000" gives
    // 2147483647, "12abc" gives 12. strtoll itself saturates on still longer numbers, which then
    // clamp the same way.
    const long long nValue = std::strtoll(reinterpret_cast<const char *>(pcText), nullptr, 10);
    if (nValue > INT_MAX)
        nField = INT_MAX;
    else if (nValue < INT_MIN)
        nField = INT_MIN;
    else
        nField = int(nValue);
}

// Opens the document and checks its root. Reports on standard error as the
// readers always have; returns the document (to be freed) or null.
xmlDocPtr openDocument(const char *pcDocument, const char *pcRoot, const char *pcWrongRoot,
                       xmlNodePtr &pRoot, bool bAcceptWrongRoot = false)
{
    xmlDocPtr pDoc = parseDocument(pcDocument);
    if (!pDoc) {
        std::fprintf(stderr, "Document not parsed successfully. \n");
        return nullptr;
    }
    // The root belongs to the document. After a null return pRoot may point into a freed tree, so
    // callers test the returned document before they touch it.
    pRoot = xmlDocGetRootElement(pDoc);
    if (!pRoot) {
        std::fprintf(stderr, "empty document\n");
        xmlFreeDoc(pDoc);
        return nullptr;
    }
    if (xmlStrcmp(pRoot->name, reinterpret_cast<const xmlChar *>(pcRoot)) != 0) {
        std::fprintf(stderr, "%s\n", pcWrongRoot);
        // With bAcceptWrongRoot the mismatch is only reported and the document is still handed
        // back; the command list reader asks for this.
        if (!bAcceptWrongRoot) {
            xmlFreeDoc(pDoc);
            return nullptr;
        }
    }
    return pDoc;
}

} // namespace

// ---------------------------------------------------------------- Register

const char *const CRegisterCommandXML::sXMLTags[CRegisterCommandXML::eTagCount] = {
    "Register", "UN", "Pwd", "Rcode", "P1", "P2", "P3", "P4", "P5", "P6", "P7"};

// One record for all instances; each ProcessCommand resets it.
RegisterCommand CRegisterCommandXML::sRegisterCommand;

CRegisterCommandXML::CRegisterCommandXML() = default;

bool CRegisterCommandXML::ProcessCommand(const char *pcDocument)
{
    // Reset before parsing, so a rejected document leaves default values and not those of the
    // previous registration.
    sRegisterCommand = RegisterCommand();
    xmlNodePtr pRoot = nullptr;
    vcDocp = openDocument(pcDocument, sXMLTags[eP], "document of the wrong type, root node != Register",
                          pRoot);
    if (!vcDocp)
        return false;
    // Starts at the root itself, since the fields are its direct children. The siblings that can
    // follow a root are comments and processing instructions, which isElement passes over.
    for (vcCurrentNode = pRoot; vcCurrentNode; vcCurrentNode = vcCurrentNode->next) {
        if (isElement(vcCurrentNode, sXMLTags[eP]))
            Parse(vcDocp, vcCurrentNode);
    }
    xmlFreeDoc(vcDocp);
    // Cleared so that the member does not keep pointing at the freed tree after the call;
    // vcCurrentNode is cleared for the same reason.
    vcDocp = nullptr;
    vcCurrentNode = nullptr;
    return true;
}

// Walks the children once, with vnIndex naming the one tag awaited. A match stores the text and
// moves on to the next tag; anything else is skipped without moving. Order therefore matters and a
// missing tag blocks all later ones: while Pwd is awaited, an Rcode is passed over and P1 to P7
// are not taken either. A repeated UN is ignored for the same reason.
void CRegisterCommandXML::Parse(xmlDocPtr pDoc, xmlNodePtr pElement)
{
    vnIndex = eBaseIndex;
    // The bound on vnIndex also ends the walk after the last tag, before sXMLTags could be indexed
    // past its end.
    for (xmlNodePtr pNode = pElement->xmlChildrenNode; pNode && vnIndex < eTagCount; pNode = pNode->next) {
        if (!isElement(pNode, sXMLTags[vnIndex]))
            continue;
        xmlChar *pcText = elementText(pDoc, pNode);
        RegisterCommand &r = sRegisterCommand;
        switch (vnIndex) {
        case eUserName: storeText(pcText, r.mcStrUserName); break;
        case ePassword: storeText(pcText, r.mcStrPassword); break;
        case eRoomCode: storeText(pcText, r.mcStrRoomCode); break;
        case eP1: storeText(pcText, r.mcStrPar1); break;
        // P2 is kept as text here, whereas the panel command reads its P2 as a number.
        case eP2: storeText(pcText, r.mnPar2); break;
        case eP3: storeInt(pcText, r.mnPar3); break;
        case eP4: storeText(pcText, r.mcStrPar4); break;
        case eP5: storeText(pcText, r.mcStrPar5); break;
        case eP6: storeInt(pcText, r.mnPar6); break;
        case eP7: storeText(pcText, r.mcStrPar7); break;
        default: break;
        }
        // The string is a copy allocated by libxml2, so it is released with xmlFree and not with
        // free or delete.
        if (pcText)
            xmlFree(pcText);
        // Advances even when the element was empty, so an empty element holds its place in the
        // sequence where a left-out one would not.
        ++vnIndex;
    }
}

// ---------------------------------------------------------------- Play

const char *const CServerCommandsXML::sXMLTags[CServerCommandsXML::eTagCount] = {
    "Play", "Commands", "OSType", "Operation", "UserHandle", "UserNickName", "LocalIP", "FileSelected", "File"};

CServerCommands CServerCommandsXML::sServerCommands;

CServerCommandsXML::CServerCommandsXML() = default;

bool CServerCommandsXML::ProcessCommand(const char *pcDocument)
{
    // Only the file list and the Operation flag are reset. The fields of mcCommands keep their
    // values from the document before until a new element replaces them.
    sServerCommands.mcFileSelectedVector.clear();
    mbOperationSupplied = false;
    xmlNodePtr pRoot = nullptr;
    vcDocp = openDocument(pcDocument, sXMLTags[ePlay], "document of the wrong type, root node != Play", pRoot);
    if (!vcDocp)
        return false;
    // Commands sits one level below the root, so the walk starts at the root's children. With
    // several Commands groups, later ones overwrite the fields and their files are added to the
    // same list.
    for (vcCurrentNode = pRoot->xmlChildrenNode; vcCurrentNode; vcCurrentNode = vcCurrentNode->next) {
        if (isElement(vcCurrentNode, sXMLTags[eCommands]))
            ParseServerCommands(vcDocp, vcCurrentNode);
    }
    xmlFreeDoc(vcDocp);
    vcDocp = nullptr;
    vcCurrentNode = nullptr;
    return true;
}

// Uses the same in-order matching as the Register parser: a FileSelected is reached only after
// each tag before it in the table has been matched.
void CServerCommandsXML::ParseServerCommands(xmlDocPtr pDoc, xmlNodePtr pElement)
{
    vnMsgIndex = eMsgBase;
    // FileSelected is the last child of a Commands group: a File directly
    // under Commands is never taken.
    for (xmlNodePtr pNode = pElement->xmlChildrenNode; pNode && vnMsgIndex <= eFileSelected;
         pNode = pNode->next) {
        if (!isElement(pNode, sXMLTags[vnMsgIndex]))
            continue;
        // FileSelected holds child elements rather than text, so it is handled before the text is
        // fetched. The step past it ends the loop, and a second FileSelected in the same group is
        // not read.
        if (vnMsgIndex == eFileSelected) {
            ParseSelectedFile(pDoc, pNode);
            ++vnMsgIndex;
            continue;
        }
        xmlChar *pcText = elementText(pDoc, pNode);
        Commands &c = sServerCommands.mcCommands;
        switch (vnMsgIndex) {
        case eOSType: storeText(pcText, c.mcstrOSType); break;
        case eOperation:
            storeInt(pcText, c.mnOperation);
            // Tells a supplied Operation from a leftover one, as storeInt leaves the field alone
            // when there is no text. Text without digits, such as "abc", still counts as supplied
            // and stores 0.
            if (pcText)
                mbOperationSupplied = true;
            break;
        case eUserHandle: storeInt(pcText, c.mnUserHandle); break;
        case eUserNickName: storeText(pcText, c.mcstrUserNickName); break;
        case eLocalIP: storeText(pcText, c.mcstrLocalIP); break;
        default: break;
        }
        if (pcText)
            xmlFree(pcText);
        ++vnMsgIndex;
    }
}

void CServerCommandsXML::ParseSelectedFile(xmlDocPtr pDoc, xmlNodePtr pElement)
{
    // Every File appends the running entry; one more copy of it closes the
    // list, so N files give N + 1 entries (the last text twice).
    vnFileIndex = eFileBase;
    FileSelected oRunning;
    for (xmlNodePtr pNode = pElement->xmlChildrenNode; pNode; pNode = pNode->next) {
        // vnFileIndex is not advanced in this loop, unlike the index in the other parsers, so any
        // number of File elements match.
        if (!isElement(pNode, sXMLTags[vnFileIndex]))
            continue;
        xmlChar *pcText = elementText(pDoc, pNode);
        storeText(pcText, oRunning.mcstrFileName);
        if (pcText)
            xmlFree(pcText);
        sServerCommands.mcFileSelectedVector.append(oRunning);
    }
    // Runs without any File too: an empty FileSelected yields one entry with default contents.
    sServerCommands.mcFileSelectedVector.append(oRunning);
}

// ---------------------------------------------------------------- Panel

const char *const CPanelCommandXML::sXMLTags[CPanelCommandXML::eTagCount] = {
    "P", "UN", "Pwd", "Cmd", "P1", "P2", "P3", "P4", "P5", "P6", "P7"};

PanelCommand CPanelCommandXML::sPanelCommand;

CPanelCommandXML::CPanelCommandXML() = default;

bool CPanelCommandXML::ProcessCommand(const char *pcDocument)
{
    // As with Register, a document that fails to open leaves a default record behind.
    sPanelCommand = PanelCommand();
    xmlNodePtr pRoot = nullptr;
    vcDocp = openDocument(pcDocument, sXMLTags[eP], "document of the wrong type, root node != P", pRoot);
    if (!vcDocp)
        return false;
    for (vcCurrentNode = pRoot; vcCurrentNode; vcCurrentNode = vcCurrentNode->next) {
        if (isElement(vcCurrentNode, sXMLTags[eP]))
            Parse(vcDocp, vcCurrentNode);
    }
    xmlFreeDoc(vcDocp);
    vcDocp = nullptr;
    vcCurrentNode = nullptr;
    return true;
}

// Matches in table order like the Register parser, with Cmd in third place; P2, P3 and P6 are
// numbers and the others text.
void CPanelCommandXML::Parse(xmlDocPtr pDoc, xmlNodePtr pElement)
{
    vnIndex = eBaseIndex;
    for (xmlNodePtr pNode = pElement->xmlChildrenNode; pNode && vnIndex < eTagCount; pNode = pNode->next) {
        if (!isElement(pNode, sXMLTags[vnIndex]))
            continue;
        xmlChar *pcText = elementText(pDoc, pNode);
        PanelCommand &r = sPanelCommand;
        switch (vnIndex) {
        case eUserName: storeText(pcText, r.mcStrUserName); break;
        case ePassword: storeText(pcText, r.mcStrPassword); break;
        case eCommand: storeText(pcText, r.mcStrCommand); break;
        case eP1: storeText(pcText, r.mcStrPar1); break;
        case eP2: storeInt(pcText, r.mnPar2); break;
        case eP3: storeInt(pcText, r.mnPar3); break;
        case eP4: storeText(pcText, r.mcStrPar4); break;
        case eP5: storeText(pcText, r.mcStrPar5); break;
        case eP6: storeInt(pcText, r.mnPar6); break;
        case eP7: storeText(pcText, r.mcStrPar7); break;
        default: break;
        }
        if (pcText)
            xmlFree(pcText);
        ++vnIndex;
    }
}

// ---------------------------------------------------------------- Command list

const char *const CCommandXML::sXMLTags[CCommandXML::eTagCount] = {
    "CKSBCommand", "Command", "P", "Ch", "UN", "CMD", "PRM"};

CommandsInfo CCommandXML::sCommandsDetails;

// The constructor does all the work and cannot return a result, so mbRead is how success shows: it
// is set only once the document was opened and walked.
CCommandXML::CCommandXML(const char *pcDocument)
{
    xmlNodePtr pRoot = nullptr;
    // The final true accepts another root name: the message is printed, and the Command children
    // are read all the same.
    vcDocp = openDocument(pcDocument, sXMLTags[eCKSBCommand],
                          "document of the wrong type, root node != CKSBCommand", pRoot, true);
    if (!vcDocp)
        return;
    for (vcCurrentNode = pRoot->xmlChildrenNode; vcCurrentNode; vcCurrentNode = vcCurrentNode->next) {
        if (isElement(vcCurrentNode, sXMLTags[eCommand]))
            ParseCmd(vcDocp, vcCurrentNode);
    }
    xmlFreeDoc(vcDocp);
    vcDocp = nullptr;
    vcCurrentNode = nullptr;
    mbRead = true;
}

// Fills the one shared record, which is not reset here or in the constructor. With several Command
// elements the later values replace the earlier ones, field by field, and a field a later element
// does not reach keeps its value.
void CCommandXML::ParseCmd(xmlDocPtr pDoc, xmlNodePtr pElement)
{
    vnIndex = eBaseIndex;
    for (xmlNodePtr pNode = pElement->xmlChildrenNode; pNode && vnIndex < eTagCount; pNode = pNode->next) {
        if (!isElement(pNode, sXMLTags[vnIndex]))
            continue;
        xmlChar *pcText = elementText(pDoc, pNode);
        CommandsInfo &r = sCommandsDetails;
        switch (vnIndex) {
        case eP: storeInt(pcText, r.mnP); break;
        case eCh: storeInt(pcText, r.mnCh); break;
        case eUserName: storeText(pcText, r.mcstrUserName); break;
        case eCmd: storeText(pcText, r.mcstrCommand); break;
        case ePrm: storeText(pcText, r.mcstrPRM); break;
        default: break;
        }
        if (pcText)
            xmlFree(pcText);
        ++vnIndex;
    }
}

// ---------------------------------------------------------------- Media list

const char *const CMediaXML::sXMLTags[CMediaXML::eTagCount] = {
    "rss", "Media", "SNO", "MedID", "MOrgName", "MedSysName", "User", "FType", "FSize", "FDate"};

MediaMap CMediaXML::sMediaMap;

CMediaXML::CMediaXML(const char *pcDocument)
{
    // Cleared first, so a document that cannot be opened leaves an empty map rather than the
    // previous list.
    sMediaMap.clear();
    xmlNodePtr pRoot = nullptr;
    vcDocp = openDocument(pcDocument, sXMLTags[eRss], "document of the wrong type, root node != rss", pRoot);
    if (!vcDocp)
        return;
    for (vcCurrentNode = pRoot->xmlChildrenNode; vcCurrentNode; vcCurrentNode = vcCurrentNode->next) {
        if (isElement(vcCurrentNode, sXMLTags[eMedia]))
            Parse(vcDocp, vcCurrentNode);
    }
    xmlFreeDoc(vcDocp);
    vcDocp = nullptr;
    vcCurrentNode = nullptr;
    mbRead = true;
}

void CMediaXML::Parse(xmlDocPtr pDoc, xmlNodePtr pElement)
{
    // A fresh local record for each Media, so values missing from one entry are not filled from
    // the entry before it.
    MediaInformation oInfo;
    vnIndex = eBaseIndex;
    for (xmlNodePtr pNode = pElement->xmlChildrenNode; pNode && vnIndex < eTagCount; pNode = pNode->next) {
        if (!isElement(pNode, sXMLTags[vnIndex]))
            continue;
        xmlChar *pcText = elementText(pDoc, pNode);
        switch (vnIndex) {
        case eSNO: storeInt(pcText, oInfo.mnSNO); break;
        case eMedID: storeInt(pcText, oInfo.mnMedID); break;
        case eMOrgName: storeText(pcText, oInfo.mcstrMOrgName); break;
        case eMedSysName: storeText(pcText, oInfo.mcstrMedSysName); break;
        case eUser: storeText(pcText, oInfo.mcstrUser); break;
        case eFType: storeText(pcText, oInfo.mcstrFType); break;
        case eFSize: storeText(pcText, oInfo.mcstrFSize); break;
        case eFDate: storeText(pcText, oInfo.mcstrFDate); break;
        default: break;
        }
        if (pcText)
            xmlFree(pcText);
        ++vnIndex;
    }
    // The entry is stored under its MOrgName even when the sequence stopped early. For example, a
    // Media without SNO matches nothing and goes in with default contents.
    sMediaMap.insert(oInfo.mcstrMOrgName, oInfo);
}
