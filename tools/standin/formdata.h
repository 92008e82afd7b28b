#pragma once

#include <QByteArray>
#include <QString>

// application/x-www-form-urlencoded bodies, as browsers and the client send
// them: "name=value" pairs joined by "&", "+" for a blank, percent-encoded
// UTF-8 bytes.
namespace FormData {

// The decoded value of the first field of that name; a null string when
// the body has no such field.
QString value(const QByteArray &body, const QString &name);

} // namespace FormData
