#ifndef VLCMEDIALIST_H
#define VLCMEDIALIST_H

#include <QList>
#include <QObject>
#include <QPointer>

class VlcInstance;
#include "VlcMedia.h"

// The ordered list a media list player plays. A media removed from the list
// is deleted (later, so that a caller may still read it in the same call):
// a program that builds a new list for every play does not pile up media.
class VlcMediaList : public QObject
{
    Q_OBJECT
public:
    explicit VlcMediaList(VlcInstance *pInstance);
    ~VlcMediaList() override;

    void addMedia(VlcMedia *pMedia);
    int count() const { return mlstMedia.size(); }
    VlcMedia *at(int nIndex) const;
    void removeMedia(int nIndex);
    int indexOf(const VlcMedia *pMedia) const;

signals:
    void changed();

private:
    QList<QPointer<VlcMedia>> mlstMedia;
};

#endif
