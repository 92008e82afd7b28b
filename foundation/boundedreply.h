#pragma once

#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

// Answers from outside (the update server, the forum) are read whole only up
// to a size that fits what they carry, so an answer without end, or one that
// inflates a thousandfold, cannot fill memory. The manager must be a
// BoundedNetworkAccessManager: Qt's own HTTP code holds what it frames itself
// (a head without end, a chunk of any size) before a limit sees a byte.
//
//     QNetworkRequest request(url);
//     BoundedReply::prepare(request);
//     QNetworkReply *reply = manager->get(request);
//     BoundedReply::limit(reply, kReplyLimit);
//     ... on finished: BoundedReply::isTooLarge(reply) ? refuse : reply->readAll()
namespace BoundedReply {

// Asks for the body as it is ("Accept-Encoding: identity"). Left to itself Qt
// asks for gzip and inflates in silence, and a few megabytes inflate to
// gigabytes before anyone sees a byte; asked for identity it inflates
// nothing, even when the server compresses anyway, so a limit counts the
// bytes that arrive. Every request for an answer from outside goes through
// this, downloads included.
void prepare(QNetworkRequest &request);

// Holds the body of a reply that is read whole when it has finished to
// maxBytes: the reply buffers at most one byte more (it stops reading from
// the connection until the body is taken), and a body that grows past
// maxBytes, however it is framed, aborts the reply, which then finishes with
// OperationCanceledError and is marked too large. A body of maxBytes or less is all there when the reply
// finishes. Call right after the request was sent, before the event loop
// runs; nothing may read the reply before it has finished.
void limit(QNetworkReply *reply, qint64 maxBytes);

// Marks reply too large and aborts it (its finished() comes at once). For a
// body past limit(), and for a head past the bound of BoundedHttpReply.
void refuse(QNetworkReply *reply);

// True when reply was aborted for its size (refuse()).
bool isTooLarge(const QNetworkReply *reply);

} // namespace BoundedReply
