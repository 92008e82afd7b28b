#pragma once

#include <QNetworkAccessManager>

// The manager for answers from outside: every request it makes is a
// BoundedHttpReply (see there); other operations and schemes end at once
// with Qt's error for them, so nothing is read unbounded by mistake. Callers
// keep QNetworkAccessManager's interface and signals (finished() for every
// reply).
class BoundedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit BoundedNetworkAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};
