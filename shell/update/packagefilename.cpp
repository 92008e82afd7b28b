/*
 * Takes a stored package name from a Content-Disposition value, keeping only its last path part.
 */
#include "packagefilename.h"

#include <algorithm>

namespace {
constexpr char kFileNameKey[] = "filename=";
constexpr char kRequiredEnding[] = "zip";

bool hasControlCharacter(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}
} // namespace

QString packageFileName(const QByteArray &contentDisposition)
{
    const int key = contentDisposition.indexOf(kFileNameKey);
    if (key < 0)
        return QString();
    // sizeof counts the final NUL, hence - 1: "attachment; filename=a/b.zip" gives "a/b.zip".
    const QString value = QString::fromUtf8(contentDisposition.mid(key + int(sizeof kFileNameKey) - 1));
    // With no separator this is -1 and mid(0) keeps the whole value; "a/b.zip" gives 1, so
    // "b.zip".
    const int lastSeparator = std::max(value.lastIndexOf(QLatin1Char('/')), value.lastIndexOf(QLatin1Char('\\')));
    const QString name = value.mid(lastSeparator + 1);
    // The ending also rules out an empty name, "." and "..".
    if (!name.endsWith(QLatin1String(kRequiredEnding)) || hasControlCharacter(name))
        return QString();
    return name;
}
