/*
 * limit() keeps the read buffer at one byte past maxBytes and, on each readyRead, refuses the
 * reply once more than maxBytes wait; refuse() sets a dynamic property before aborting, and
 * isTooLarge() reads that property back.
 */
#include "boundedreply.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

namespace BoundedReply {

namespace {

constexpr char kTooLargeProperty[] = "korvanReplyTooLarge";

} // namespace

void refuse(QNetworkReply *reply)
{
    if (isTooLarge(reply))
        return;
    // Marked first: abort() reports the end at once, to slots that ask.
    reply->setProperty(kTooLargeProperty, true);
    reply->abort();
}

void prepare(QNetworkRequest &request)
{
    request.setRawHeader("Accept-Encoding", "identity");
}

void limit(QNetworkReply *reply, qint64 maxBytes)
{
    // One byte more than maxBytes tells a body that runs over from one that fills the limit
    // exactly.
    reply->setReadBufferSize(maxBytes + 1);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes] {
        if (reply->bytesAvailable() > maxBytes)
            refuse(reply);
    });
}

bool isTooLarge(const QNetworkReply *reply)
{
    return reply->property(kTooLargeProperty).toBool();
}

} // namespace BoundedReply
