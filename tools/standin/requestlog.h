#pragma once

#include "httprequest.h"

#include <QFile>
#include <QString>

// DIR/requests.log: one line per request, "METHOD TARGET<TAB>BODY", appended
// and flushed at once so a test reads it while the server runs. CR, LF, TAB
// and "%" in the body are written as %0D, %0A, %09 and %25, so every request
// stays on one line and the body can be read back exactly.
//
// DIR/spoiled.log: one line per spoiled answer when its connection has
// ended, "TARGET<TAB>BYTES", the bytes being those the client took.
class RequestLog
{
public:
    static constexpr const char *kFileName = "requests.log";
    static constexpr const char *kSpoiledFileName = "spoiled.log";

    // Opens (creating) dir/requests.log for appending. False with error().
    bool open(const QString &dir);
    void write(const HttpRequest &request);
    void writeSpoiled(const QByteArray &target, qint64 bytes);
    QString error() const { return m_file.errorString(); }

    static QByteArray line(const HttpRequest &request);
    static QByteArray escapeBody(const QByteArray &body);

private:
    QFile m_file;
    QFile m_spoiled;
};
