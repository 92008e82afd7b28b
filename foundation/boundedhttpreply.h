#pragma once

#include "httpreplyparser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

class QTcpSocket;

// One HTTP/1.1 exchange of our own, behind Qt's QNetworkReply: made by
// BoundedNetworkAccessManager for GET and POST to http and https addresses.
// Qt 5.15's own HTTP code has no bound on a reply's head, and buffers a body
// it frames itself (a chunk of any declared size) before handing any of it
// over: a server could make it hold gigabytes that no limit of ours saw.
//
// Here every byte passes HttpReplyParser (bounded head and chunk lines),
// and the body is read from the connection only while the reply's buffer has
// room (readBufferSize(); 0 takes all, as in Qt): what waits beyond it stays
// in the socket's buffer of kSocketBufferBytes and then with the sender, so
// the memory a reply holds is bounded by the two, whatever the server sends
// and however it frames it. A head past its bound ends the reply as
// BoundedReply's limit does (BoundedReply::isTooLarge).
//
// As Qt's: the request's headers are sent as they are (Host, Content-Length
// and Connection are ours; User-Agent is Qt's default unless given);
// signals come from the event loop, readyRead and downloadProgress as the
// body arrives; an error status (400 and up) ends the reply with Qt's error
// for it after the whole body; abort() and close() end it at once with
// OperationCanceledError and finished(); redirects are not followed; the
// application's proxy is used. Differently: one connection per request
// ("Connection: close"), so a request is never sent twice, and TLS errors
// cannot be ignored. https uses the process's default TLS configuration (the
// system's authorities and those CertTrust added) with the host verified;
// encrypted() comes after the handshake and before anything is written, so a
// slot may still abort the request unsent (CertTrust::requireNamedPeer).
class BoundedHttpReply : public QNetworkReply
{
    Q_OBJECT
public:
    static constexpr qint64 kSocketBufferBytes = 64 * 1024;

    BoundedHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                     const QByteArray &body, QObject *parent = nullptr);
    ~BoundedHttpReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    void sslConfigurationImplementation(QSslConfiguration &configuration) const override;

private:
    void connectSocket(bool tls);
    void writeRequest();
    void pump();
    void resumeLater();
    void takeHead();
    void connectionEnded();
    void socketFailed();
    void succeed();
    void fail(NetworkError code, const QString &text);
    void failLater(NetworkError code, const QString &text);
    void end(NetworkError code, const QString &text, qint64 total);
    void dropSocket();
    qint64 bodyRoom() const;
    qint64 buffered() const { return m_body.size() - m_bodyRead; }

    QTcpSocket *m_socket = nullptr;
    QByteArray m_requestBytes;
    HttpReplyParser m_parser;
    QByteArray m_pending; // read from the socket, not yet taken by the parser
    int m_pendingTaken = 0;
    QByteArray m_body;    // body bytes not yet read, from m_bodyRead on
    int m_bodyRead = 0;
    bool m_connectionEnded = false;
    bool m_done = false;
    bool m_resumeQueued = false;
};
