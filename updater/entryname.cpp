#include "entryname.h"

#include <quacrc32.h>

#include <QTextCodec>

namespace EntryName {

namespace {

constexpr int kRecordHeaderBytes = 4; // id and size, two bytes each
constexpr int kUnicodePathHeaderBytes = 5; // version, then the CRC-32 of the name
constexpr char kUnicodePathVersion = 1;

quint16 littleEndian16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8);
}

quint32 littleEndian32(const QByteArray &bytes, int at)
{
    return quint32(littleEndian16(bytes, at)) | quint32(littleEndian16(bytes, at + 2)) << 16;
}

// GBK: bytes below 0x80 stand alone, and 0x80 (the euro sign of code page
// 936); 0x81 to 0xfe lead a pair whose second byte is 0x40 to 0x7e or 0x80
// to 0xfe. Qt's codec takes anything and drops or invents characters.
bool isGbk(const QByteArray &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const quint8 byte = quint8(text.at(i));
        if (byte <= 0x80)
            continue;
        if (byte == 0xff || i + 1 == text.size())
            return false;
        const quint8 second = quint8(text.at(++i));
        if (second < 0x40 || second == 0x7f || second == 0xff)
            return false;
    }
    return true;
}

} // namespace

QString fromStrictUtf8(const QByteArray &text)
{
    QTextCodec::ConverterState state;
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return QString();
    return decoded.isNull() ? QString(QLatin1String("")) : decoded;
}

QString fromStrictGbk(const QByteArray &text)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    if (!gbk || !isGbk(text))
        return QString();
    QTextCodec::ConverterState state;
    const QString decoded = gbk->toUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars != 0 || decoded.contains(QChar::ReplacementCharacter))
        return QString();
    return decoded.isNull() ? QString(QLatin1String("")) : decoded;
}

QString unicodePath(const QByteArray &raw, const QByteArray &extra)
{
    for (int at = 0; at + kRecordHeaderBytes <= extra.size();) {
        const quint16 id = littleEndian16(extra, at);
        const int size = littleEndian16(extra, at + 2);
        const int data = at + kRecordHeaderBytes;
        if (data + size > extra.size())
            return QString();
        if (id == kUnicodePathField && size >= kUnicodePathHeaderBytes && extra.at(data) == kUnicodePathVersion
            && littleEndian32(extra, data + 1) == QuaCrc32().calculate(raw))
            return fromStrictUtf8(extra.mid(data + kUnicodePathHeaderBytes, size - kUnicodePathHeaderBytes));
        at = data + size;
    }
    return QString();
}

QString decode(const QByteArray &raw, quint16 flags, const QByteArray &extra)
{
    if (flags & kUtf8Flag)
        return fromStrictUtf8(raw);
    const QString fromField = unicodePath(raw, extra);
    if (!fromField.isNull())
        return fromField;
    const QString utf8 = fromStrictUtf8(raw);
    if (!utf8.isNull())
        return utf8;
    return fromStrictGbk(raw);
}

} // namespace EntryName
