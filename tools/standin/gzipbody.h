#pragma once

#include <QByteArray>

// A body as a gzip stream (RFC 1952), for answers sent with
// "Content-Encoding: gzip". paddingBlanks blanks follow the body inside the
// stream; they are fed to the compressor a block at a time, so a body that
// inflates to gigabytes costs only its compressed size here. Empty on a
// compressor failure.
QByteArray gzipBody(const QByteArray &body, qint64 paddingBlanks = 0);
