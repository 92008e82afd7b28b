/*
 * Gets one field's decoded value from a form-encoded body by scanning its "&"-separated pairs.
 */
#include "formdata.h"

#include <QList>

namespace {

QString decode(QByteArray text)
{
    // "+" becomes a blank before percent-decoding, so "1+2%2B3" reads "1 2+3".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

} // namespace

namespace FormData {

QString value(const QByteArray &body, const QString &name)
{
    for (const QByteArray &pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        if (decode(key) == name)
            return equals < 0 ? QString(QLatin1String("")) : decode(pair.mid(equals + 1));
    }
    return QString();
}

} // namespace FormData
