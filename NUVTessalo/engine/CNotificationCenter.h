#ifndef CNOTIFICATIONCENTER_H
#define CNOTIFICATIONCENTER_H

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// A notification center shared between processes: named notifications with
// an object text and a user-information map, posted by one program and
// delivered to every observer of that name (and object) in any program.
// The participant's build installs one (mac/); the room unit's own client
// has none and talks to the presentation side through its viewer link.
class CNotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Observer = std::function<void(const QVariantMap &mapUserInfo)>;
    using Factory = CNotificationCenter *(*)(const QString &strDataFolder, QObject *pParent);

    explicit CNotificationCenter(QObject *pParent = nullptr) : QObject(pParent) {}

    // Observes the notifications called strName whose object is strObject
    // (any object when empty). Registering twice delivers twice.
    virtual void addObserver(const QString &strName, const QString &strObject, const Observer &fnObserver) = 0;
    virtual void post(const QString &strName, const QString &strObject, const QVariantMap &mapUserInfo) = 0;

    // The build's center, made for the given data folder; null when the
    // build installed none.
    static void setFactory(Factory fnFactory);
    static CNotificationCenter *create(const QString &strDataFolder, QObject *pParent);
};

#endif
