/*
 * Builds the forum sign-in request (URL, hashed password, form body) and reads the forum's reply
 * back into a LoginReply. It handles only strings and bytes: the dialog posts the body and passes
 * the reply text to parseLoginReply. The reply is scanned for plain substring markers rather than
 * parsed as XML. The display name and the refusal message are cut out between fixed delimiters.
 */
#include "forumlogin.h"

#include "deployment.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace ForumLogin {

namespace {

// Everything before the user name: loginBody appends the encoded name, then kPasswordField and the
// hash, so "username=" must stay last here.
constexpr char kFixedFields[] = "mod=logging&action=login&loginsubmit=yes&infloat=yes&lssubmit=yes&inajax=1&username=";
constexpr char kPasswordField[] = "&password=";

constexpr char kSuccessMarker[] = "succeedhandle_";
constexpr char kRefusalMarker[] = "errorhandle_";
constexpr char kRetryMarker[] = "CDATA";

constexpr char kFontStart[] = "<font color";
constexpr char kFontEnd[] = "</font>,uid";
constexpr char kRoot[] = "<root>";
// "<root>" and the nine characters "<![CDATA[" that follow it in the forum's replies.
constexpr int kMessageOffset = 15;
constexpr char kScript[] = "<script";

// Takes the text after the first '>' of the first "<font color" tag, up to "</font>,uid", or to
// the end when that is missing: "<font color=red>Ann</font>,uid" gives "Ann". The result is empty
// when there is no such tag or no '>' after it.
QString displayNameOf(const QString &text)
{
    const int start = text.indexOf(QLatin1String(kFontStart));
    if (start < 0)
        return QString();
    const int end = text.indexOf(QLatin1String(kFontEnd), start);
    const QString font = end < 0 ? text.mid(start) : text.mid(start, end - start);
    const int tagEnd = font.indexOf(QLatin1Char('>'));
    return tagEnd < 0 ? QString() : font.mid(tagEnd + 1);
}

QString refusalMessageOf(const QString &text)
{
    const int root = text.indexOf(QLatin1String(kRoot));
    // Without "<root>" the search starts at 0. The start is clamped so that a short reply cannot
    // index past its end: "<root><![CDATA[Bad password<script" gives "Bad password".
    const int start = root < 0 ? 0 : qMin(root + kMessageOffset, text.size());
    const int end = text.indexOf(QLatin1String(kScript), start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

} // namespace

QString loginUrl(const QString &forumHost)
{
    return hostUrl(QStringLiteral("https"), forumHost, QLatin1String(kLoginPath));
}

QString registerUrl(const QString &forumHost)
{
    return hostUrl(QStringLiteral("http"), forumHost, QLatin1String(kRegisterPath));
}

QString passwordHash(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex());
}

QByteArray loginBody(const QString &userName, const QString &passwordHash)
{
    // toPercentEncoding keeps exactly the unreserved set (letters, digits, "-._~")
    // and writes upper-case hex digits.
    return QByteArray(kFixedFields) + userName.toUtf8().toPercentEncoding() + kPasswordField
           + passwordHash.toUtf8();
}

LoginReply parseLoginReply(const QString &text)
{
    LoginReply reply;
    if (text.contains(QLatin1String(kSuccessMarker))) {
        // The forum may quote the uid ("uid:'123'").
        QString unquoted = text;
        // Quotes are dropped from the whole text, so "uid:'123'" becomes "uid:123" and the first
        // "uid:" followed by digits wins. The display name is read from this unquoted copy too, so
        // it loses any apostrophes.
        unquoted.remove(QLatin1Char('\''));
        static const QRegularExpression uidPattern(QStringLiteral("uid:(\\d+)"));
        const QRegularExpressionMatch match = uidPattern.match(unquoted);
        if (!match.hasMatch()) {
            reply.kind = LoginReply::SuccessWithoutUid;
            return reply;
        }
        reply.kind = LoginReply::Success;
        reply.uid = match.captured(1);
        reply.displayName = displayNameOf(unquoted);
        return reply;
    }
    if (text.contains(QLatin1String(kRefusalMarker))) {
        reply.kind = LoginReply::Refusal;
        reply.message = refusalMessageOf(text);
        return reply;
    }
    reply.kind = text.contains(QLatin1String(kRetryMarker)) ? LoginReply::Retry : LoginReply::Unrecognised;
    return reply;
}

QString resultText(const QString &userName, const QString &displayName, const QString &uid)
{
    return userName + QLatin1Char('(') + displayName + QStringLiteral(") uid:") + uid;
}

} // namespace ForumLogin
