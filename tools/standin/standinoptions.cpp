#include "standinoptions.h"

#include "routetable.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

// One command-line option: its long name without dashes, the placeholder shown in usage for its
// value, and its help line.
struct OptionSpec
{
    const char *name;
    const char *valueName; // nullptr: a switch
    const char *help;
};

const OptionSpec kOptions[] = {
    {"help", nullptr, "Show this text."},
    {"dir", "DIR", "Required. The only folder written to: requests.log."},
    {"port", "N", "Listening port on 127.0.0.1; 0 (default) lets the system pick."},
    {"write-ca", "FILE", "Write the authority certificate (PEM) to FILE."},
    {"cert", "PEM", "Serve this certificate chain (server first) instead of a made one."},
    {"key", "PEM", "The private key of --cert."},
    {"users", "FILE", "Users: name<TAB>md5 of password<TAB>uid<TAB>display name per line."},
    {"www", "DIR", "Static files for GET paths no route takes."},
    {"login-reply", "MODE", "\"cdata\": answer every sign-in with an empty CDATA envelope."},
    {"hang", "PREFIX", "Never answer requests whose target starts with PREFIX (repeatable)."},
    {"endless", "PREFIX", "Answer requests whose target starts with PREFIX with filler without end (repeatable)."},
    {"pad", "BYTES:PREFIX", "Add BYTES blanks (at most 1 GiB) after the body of answers to PREFIX (repeatable)."},
    {"gzip", "PREFIX", "Send answers to PREFIX gzip-encoded, whatever the client accepts (repeatable)."},
    {"spoil", "HOW:PREFIX", "Spoil answers to PREFIX (repeatable); HOW: huge-chunk (a chunk of size "
                            "7fffffffffffffff, data without end), header-lines, header-line, status-line "
                            "(without end), drip (the answer, a byte a second)."},
    {"wechat-confirm-after", "MS", "Confirm a WeChat code MS ms after it is first asked about."},
    {"version", "NUM", "\"verNum\" of /cv/Korvan."},
    {"notes", "TEXT", "\"verInfo\" of /cv/Korvan."},
    {"cv-body", "FILE", "Answer /cv/Korvan with FILE's bytes instead."},
    {"package", "FILE", "Answer /up/Korvan with FILE's bytes."},
    {"package-name", "NAME", "The name after filename= (default: the package's file name)."},
    {"signature", "FILE", "Base64 signature text sent as X-Package-Signature."},
    {"no-content-length", nullptr, "Send the package without Content-Length."},
    {"cut-after", "BYTES", "Send only the first BYTES of the package, then drop the connection."},
    {"endless-body", nullptr, "After the package, send filler bytes without end (no Content-Length)."},
};

// The names --spoil accepts before the colon, each mapped to the spoil it asks for; lookups
// compare whole names, so "header-line" and "header-lines" never mix.
const QPair<const char *, HttpResponse::Spoil> kSpoils[] = {
    {"huge-chunk", HttpResponse::Spoil::HugeChunk},   {"header-lines", HttpResponse::Spoil::HeaderLines},
    {"header-line", HttpResponse::Spoil::HeaderLine}, {"status-line", HttpResponse::Spoil::StatusLine},
    {"drip", HttpResponse::Spoil::Drip},
};

bool readableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

QString StandinOptions::usage()
{
    QString text = QStringLiteral("Usage: standin --dir DIR [options]\n"
                                  "A loopback stand-in for the forum and the update server.\n\n");
    for (const OptionSpec &spec : kOptions) {
        const QString left = spec.valueName ? QStringLiteral("--%1 %2").arg(QLatin1String(spec.name), QLatin1String(spec.valueName))
                                            : QStringLiteral("--%1").arg(QLatin1String(spec.name));
        // A negative field width left-aligns the option column to 32 characters; a longer option
        // just pushes its help to the right.
        text += QStringLiteral("  %1  %2\n").arg(left, -32).arg(QLatin1String(spec.help));
    }
    return text;
}

bool StandinOptions::parse(const QStringList &arguments, StandinOptions *options, QString *error)
{
    QCommandLineParser parser;
    // Makes "-dir X" read like "--dir X" instead of a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionSpec &spec : kOptions) {
        QCommandLineOption option(QString::fromLatin1(spec.name), QString::fromLatin1(spec.help));
        if (spec.valueName)
            option.setValueName(QString::fromLatin1(spec.valueName));
        parser.addOption(option);
    }
    QStringList withProgram = arguments;
    // QCommandLineParser takes the first element as the program name, and arguments come without
    // it.
    withProgram.prepend(QStringLiteral("standin"));
    if (!parser.parse(withProgram)) {
        *error = parser.errorText();
        return false;
    }
    // Only options are known, so any bare word is refused.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    const auto value = [&parser](const char *name) { return parser.value(QString::fromLatin1(name)); };
    const auto isSet = [&parser](const char *name) { return parser.isSet(QString::fromLatin1(name)); };

    StandinOptions result;
    // With --help nothing else is checked, not even the required --dir.
    if (isSet("help")) {
        result.help = true;
        *options = result;
        return true;
    }
    result.dir = value("dir");
    if (result.dir.isEmpty()) {
        *error = QStringLiteral("--dir DIR is required");
        return false;
    }
    if (isSet("port")) {
        bool ok = false;
        const uint port = value("port").toUInt(&ok);
        // toUInt rejects signs and non-digits; 0 passes and means a port picked by the system.
        if (!ok || port > 65535) {
            *error = QStringLiteral("--port wants a number from 0 to 65535");
            return false;
        }
        result.port = quint16(port);
    }
    result.writeCa = value("write-ca");
    result.certFile = value("cert");
    result.keyFile = value("key");
    // Exactly one of the two is an error; neither means an identity made at start.
    if (result.certFile.isEmpty() != result.keyFile.isEmpty()) {
        *error = QStringLiteral("--cert and --key go together");
        return false;
    }
    result.usersFile = value("users");
    result.wwwDir = value("www");
    // --www must name an existing folder; a file or a missing path stops here.
    if (!result.wwwDir.isEmpty() && !QFileInfo(result.wwwDir).isDir()) {
        *error = QStringLiteral("--www: %1 is not a folder").arg(result.wwwDir);
        return false;
    }
    if (isSet("login-reply")) {
        if (value("login-reply") != QLatin1String("cdata")) {
            *error = QStringLiteral("--login-reply knows only \"cdata\"");
            return false;
        }
        result.loginReplies = ForumSite::LoginReplies::CdataOnly;
    }
    result.hangPrefixes = parser.values(QStringLiteral("hang"));
    result.endlessPrefixes = parser.values(QStringLiteral("endless"));
    result.gzipPrefixes = parser.values(QStringLiteral("gzip"));
    const QStringList paddings = parser.values(QStringLiteral("pad"));
    for (const QString &padding : paddings) {
        const int colon = padding.indexOf(QLatin1Char(':'));
        bool ok = false;
        // Without a colon ok stays false, so the check below rejects the value. "4096:/cv/" gives
        // 4096 blanks for targets starting with "/cv/", while "4096:cv/" fails for the missing
        // slash.
        const qint64 blanks = colon < 0 ? 0 : padding.left(colon).toLongLong(&ok);
        const QString prefix = colon < 0 ? QString() : padding.mid(colon + 1);
        if (!ok || blanks < 0 || blanks > RouteTable::kMaxPadding || !prefix.startsWith(QLatin1Char('/'))) {
            *error = QStringLiteral("--pad wants BYTES:PREFIX, at most %1 bytes and a prefix starting with \"/\"")
                         .arg(RouteTable::kMaxPadding);
            return false;
        }
        // Paddings stay in command-line order; RouteTable adds up all that match a target.
        result.paddings.append({prefix, blanks});
    }
    for (const QString &spoil : parser.values(QStringLiteral("spoil"))) {
        const int colon = spoil.indexOf(QLatin1Char(':'));
        // With no colon, left(-1) gives the whole text and the prefix stays empty, so the check
        // below fails on the prefix.
        const QString how = spoil.left(colon);
        const QString prefix = colon < 0 ? QString() : spoil.mid(colon + 1);
        const auto known = std::find_if(std::begin(kSpoils), std::end(kSpoils),
                                        [&how](const auto &entry) { return how == QLatin1String(entry.first); });
        if (known == std::end(kSpoils) || !prefix.startsWith(QLatin1Char('/'))) {
            *error = QStringLiteral("--spoil wants HOW:PREFIX, HOW one of huge-chunk, header-lines, header-line, "
                                    "status-line, drip and a prefix starting with \"/\"");
            return false;
        }
        // Several --spoil options may share a prefix; all are kept, in order.
        result.spoils.append({prefix, known->second});
    }
    // Hang, endless and gzip prefixes are checked here together after being read, while pad and
    // spoil prefixes were checked as they were parsed.
    const QList<QPair<const char *, QStringList>> prefixOptions{
        {"hang", result.hangPrefixes}, {"endless", result.endlessPrefixes}, {"gzip", result.gzipPrefixes}};
    for (const auto &option : prefixOptions) {
        for (const QString &prefix : option.second) {
            if (!prefix.startsWith(QLatin1Char('/'))) {
                *error = QStringLiteral("--%1 wants a target prefix starting with \"/\"").arg(QLatin1String(option.first));
                return false;
            }
        }
    }
    if (isSet("wechat-confirm-after")) {
        bool ok = false;
        // Stays -1 when the option is absent.
        result.wechatConfirmAfterMs = value("wechat-confirm-after").toInt(&ok);
        if (!ok || result.wechatConfirmAfterMs < 0) {
            *error = QStringLiteral("--wechat-confirm-after wants milliseconds");
            return false;
        }
    }

    UpdateSite::Settings &update = result.update;
    // version is replaced only when given, keeping the default of UpdateSite::Settings otherwise;
    // the other update fields take the value even when it is empty.
    if (isSet("version"))
        update.version = value("version");
    update.notes = value("notes");
    update.cvBodyFile = value("cv-body");
    update.packageFile = value("package");
    update.packageName = value("package-name");
    update.signatureFile = value("signature");
    update.endlessBody = isSet("endless-body");
    // An endless body has no length to send, so it never gets Content-Length, even without
    // --no-content-length.
    update.sendContentLength = !isSet("no-content-length") && !update.endlessBody;
    if (isSet("cut-after")) {
        bool ok = false;
        update.cutAfter = value("cut-after").toLongLong(&ok);
        if (!ok || update.cutAfter < 0) {
            *error = QStringLiteral("--cut-after wants a byte count");
            return false;
        }
    }
    if (hasLineBreak(update.packageName)) {
        *error = QStringLiteral("--package-name cannot hold a line break");
        return false;
    }
    // Empty names are skipped since each of these options is optional; a named file must be a
    // readable regular file, so a folder or a missing file fails now.
    for (const QString &file : {result.certFile, result.keyFile, result.usersFile, update.cvBodyFile,
                                update.packageFile, update.signatureFile}) {
        if (!file.isEmpty() && !readableFile(file)) {
            *error = QStringLiteral("cannot read %1").arg(file);
            return false;
        }
    }
    *options = result;
    return true;
}
