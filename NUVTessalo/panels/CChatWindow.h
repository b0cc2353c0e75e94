#ifndef CCHATWINDOW_H
#define CCHATWINDOW_H

#include <QMap>
#include <QString>
#include <QWidget>

class CChat;
class CMainWindow;
class CNUVMaster;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;

// The chat panel ("Chat_Window"): partners of this session on the left
// (name -> bare JID, with unread counts), the conversation with the partner
// in the header as message bubbles on the right, a text field and Send.
// Messages go out as XMPP messages with subject "Chat"; every message is
// stored through the engine's chat model and a conversation is always
// reloaded from the store.
class CChatWindow : public QWidget
{
    Q_OBJECT
public:
    CChatWindow(QWidget *pParent, CMainWindow *pMainWindow);
    ~CChatWindow() override;

    Q_INVOKABLE void StartChatWith(const QString &strName, const QString &strJid, bool bShow);
    Q_INVOKABLE void RemoveChatWith(const QString &strName);
    Q_INVOKABLE int PartnerCount() const;
    void FillChatPatTable();
    void FillChatDataTable(const QString &strName);
    void loadStyleSheet();

    CMainWindow *pmMainWindow = nullptr;
    CChat *chat();
    QMap<QString, QString> mmapChatPat;
    QWidget *mpBubble = nullptr;
    QTextEdit *mpBubbleText = nullptr;
    QLabel *mpBubbleName = nullptr;
    QString mstrStyleSheet;

    // Form.
    QWidget *mcWidgetListView = nullptr;
    QLabel *mlabelParticipant = nullptr;
    QTableWidget *mTblWdgtParticpant = nullptr;
    QWidget *mcWidgetTabArea = nullptr;
    QLabel *mlblName = nullptr;
    QFrame *mhzlline = nullptr;
    QListWidget *mlistWidgetChat = nullptr;
    QFrame *frame = nullptr;
    QTextEdit *mTextEditSend = nullptr;
    QPushButton *mbtnSend = nullptr;
    QPushButton *mbtnSmile = nullptr;

public slots:
    void SlotShwChat(QString strName, QString strText, bool bSent);
    void SlotTableWidgetItemClicked(QTableWidgetItem *pItem);
    void OnSendClicked();
    void onSlotSetCount(QString strName, int nCount);
    void onSlotPartnerForgotten(QString strName);

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;

private:
    CNUVMaster *master() const;
    void setupForm();
    void setHeader(const QString &strName);
};

#endif
