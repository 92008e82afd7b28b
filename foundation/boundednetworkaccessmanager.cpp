#include "boundednetworkaccessmanager.h"

#include "boundedhttpreply.h"

BoundedNetworkAccessManager::BoundedNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

QNetworkReply *BoundedNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest &request,
                                                          QIODevice *outgoingData)
{
    // Qt hands a post's body over as a device it has just filled.
    const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
    return new BoundedHttpReply(operation, request, body, this);
}
