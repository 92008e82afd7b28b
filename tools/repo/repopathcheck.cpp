#include "repopathcheck.h"

#include "platform.h"
#include "protectedfolders.h"
#include "workspacelayout.h"

#include <QStringList>

#include <array>

namespace RepoPathCheck {

namespace {

// The ASCII characters of a name or path that need no second look: all above
// "/" but the backslash and DEL.
constexpr std::array<bool, 0x80> kPlainAscii = [] {
    std::array<bool, 0x80> plain{};
    for (int c = '/' + 1; c < 0x7f; ++c)
        plain[size_t(c)] = c != '\\';
    return plain;
}();

bool hasControlCharacter(const QString &value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

bool startsWithDriveLetter(const QString &value)
{
    return value.size() >= 2 && value.at(0).isLetter() && value.at(1) == QLatin1Char(':');
}

// What no outside value may be: empty, with control characters (line breaks
// would corrupt the list output), or starting with "-" (git would read an
// option). control: whether value holds a control character.
QString basicProblem(const QString &value, bool control)
{
    if (value.isEmpty())
        return QStringLiteral("is empty");
    if (control)
        return QStringLiteral("contains a control character");
    if (value.startsWith(QLatin1Char('-')))
        return QStringLiteral("starts with \"-\"");
    return QString();
}

QString basicProblem(const QString &value)
{
    return basicProblem(value, hasControlCharacter(value));
}

// projectPathProblem, and for a checkout (checkout set) no hidden component.
QString pathProblem(const QString &value, bool checkout)
{
    // One pass finds what most values lack: a control character, a
    // backslash, a component that is empty or starts with "." (every
    // component refused below is one of these). A manifest holds thousands
    // of names and paths, checked at every `list`.
    bool control = false;
    bool backslash = false;
    bool unusualComponent = false;
    const ushort *begin = value.utf16();
    for (const ushort *c = begin, *end = begin + value.size(); c != end; ++c) {
        const ushort u = *c;
        if (u >= 0x80 || kPlainAscii[u])
            continue; // letters and digits, mostly
        control |= u < 0x20 || u == 0x7f;
        backslash |= u == '\\';
        unusualComponent |= (u == '.' || u == '/') && (c == begin || c[-1] == '/');
    }
    if (const QString why = basicProblem(value, control); !why.isEmpty())
        return why;
    if (value.front() == QLatin1Char('/') || value.front() == QLatin1Char('\\') || startsWithDriveLetter(value))
        return QStringLiteral("is absolute");
    if (backslash)
        return QStringLiteral("contains a backslash");
    if (!unusualComponent)
        return QString();

    for (int start = 0, index = 0; start <= value.size(); ++index) {
        int end = value.indexOf(QLatin1Char('/'), start);
        const bool last = end < 0;
        if (last)
            end = value.size();
        const QStringView part = QStringView(value).mid(start, end - start);
        start = end + 1;
        // A trailing "/" is harmless and common in hand-written manifests.
        if (part.isEmpty() && last && index > 0)
            continue;
        if (part.isEmpty() || part == QLatin1String("."))
            return QStringLiteral("has an empty or \".\" component");
        if (part == QLatin1String(".."))
            return QStringLiteral("contains \"..\"");
        if (!part.startsWith(QLatin1Char('.')))
            continue; // the names below all start with "."
        if (index == 0 && part.compare(QLatin1String(WorkspaceLayout::kRepoDir), Qt::CaseInsensitive) == 0)
            return QStringLiteral("points into .repo");
        if (part.compare(QLatin1String(WorkspaceLayout::kGitDirName), Qt::CaseInsensitive) == 0)
            return QStringLiteral("points into a .git directory");
        if (checkout)
            return QStringLiteral("has a hidden component \"%1\"").arg(part);
    }
    return QString();
}

} // namespace

QString projectPathProblem(const QString &value)
{
    return pathProblem(value, false);
}

QString checkoutPathProblem(const QString &value)
{
    return pathProblem(value, true);
}

QString revisionProblem(const QString &value)
{
    if (const QString why = basicProblem(value); !why.isEmpty())
        return why;
    if (value.contains(QLatin1String("..")) || value.contains(QLatin1String("@{")))
        return QStringLiteral("is not a valid reference name");
    for (const QChar c : value) {
        if (c.isSpace() || QStringLiteral(":~^?*[\\").contains(c))
            return QStringLiteral("is not a valid reference name");
    }
    if (value.startsWith(QLatin1Char('/')) || value.endsWith(QLatin1Char('/'))
        || value.contains(QLatin1String("//")) || value.endsWith(QLatin1String(".lock")))
        return QStringLiteral("is not a valid reference name");
    return QString();
}

QString remoteNameProblem(const QString &value)
{
    if (value.contains(QLatin1Char('/')))
        return QStringLiteral("contains \"/\"");
    return revisionProblem(value);
}

QString urlProblem(const QString &value)
{
    if (const QString why = basicProblem(value); !why.isEmpty())
        return why;
    return QString();
}

QString installationProblem(const QString &place, const QString &installation)
{
    if (installation.isEmpty())
        return QString();
    if (Platform::isAtOrInside(place, installation))
        return QStringLiteral("lies in the installation folder %1").arg(installation);
    if (Platform::isAtOrInside(installation, place))
        return QStringLiteral("holds the installation folder %1").arg(installation);
    return QString();
}

QString workspaceProblem(const QString &root)
{
    QString what;
    switch (ProtectedFolders::classify(root)) {
    case ProtectedFolders::Kind::None:
        return QString();
    case ProtectedFolders::Kind::FileSystemRoot:
        what = QStringLiteral("is the root of the file system");
        break;
    case ProtectedFolders::Kind::HomeDirectory:
        what = QStringLiteral("is your home folder");
        break;
    case ProtectedFolders::Kind::HoldsHomeDirectory:
        what = QStringLiteral("holds your home folder");
        break;
    case ProtectedFolders::Kind::SystemFolder:
        what = QStringLiteral("is a system folder");
        break;
    case ProtectedFolders::Kind::InHiddenFolderOfHome:
        what = QStringLiteral("lies in a hidden folder of your home folder");
        break;
    }
    // The workspace is the installation's parent, so the remedy is another
    // place for the installation.
    return QStringLiteral("the workspace %1 %2: projects checked out there would land among files that are "
                          "not theirs, so nothing is written. Install Korvan in a folder of its own, for example "
                          "~/Astrel/Korvan, whose projects then go beside it in ~/Astrel")
        .arg(root, what);
}

} // namespace RepoPathCheck
