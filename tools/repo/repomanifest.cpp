#include "repomanifest.h"

#include "fileops.h"
#include "manifestxmlreader.h"
#include "repolistfilter.h"
#include "repopathcheck.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Remote
{
    QString fetch;
    QString revision;
    QString resolvedFetch; // filled on first use: every project of the remote shares it
    // What the declaration says (kRemoteAttributes), as it was written and
    // where: a second declaration of the name must say the same.
    QStringList meaning;
    QString declaration;
    bool separatorAcrossName = false; // separatorMayJoinName(resolvedFetch)
};

// Every attribute of <remote> that the format defines. Release files that are
// read together (a base file and a board's) often each declare the remote
// they use: a second declaration that gives all of them alike is the same
// remote.
constexpr const char *kRemoteAttributes[] = {"name", "alias", "fetch", "pushurl", "review", "revision"};

// Whether text holds the separator of `list` lines; most texts lack its comma.
bool holdsListSeparator(const QString &text)
{
    static const QStringMatcher separator{QLatin1String(kListFieldSeparator)};
    return text.contains(QLatin1Char(',')) && separator.indexIn(text) >= 0;
}

// Whether the separator test needs a project's whole address beyond its name:
// when the fetch address holds a comma (rare) or joins the name directly after
// a ":" (the "/" between them cannot be part of the separator).
bool separatorMayJoinName(const QString &fetch)
{
    return fetch.contains(QLatin1Char(',')) || fetch.endsWith(QLatin1Char(':'));
}

constexpr char kFileScheme[] = "file";

bool isScpLike(const QString &url)
{
    if (url.contains(QLatin1String("://")))
        return false;
    const int colon = url.indexOf(QLatin1Char(':'));
    const int slash = url.indexOf(QLatin1Char('/'));
    // "C:/..." is a drive letter, not a host.
    return colon > 1 && (slash < 0 || colon < slash);
}

// An address at which git reads the local file system: file://, or a path
// (neither a URL nor scp-like "host:path").
bool isLocalAddress(const QString &url)
{
    const int scheme = url.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        return QStringView(url).left(scheme).compare(QLatin1String(kFileScheme), Qt::CaseInsensitive) == 0;
    return !isScpLike(url);
}

// How many times data holds "<" + name: room for the projects, found by
// memchr rather than a search for the whole text.
int countTags(const char *name, const QByteArray &data)
{
    const size_t length = std::strlen(name);
    int count = 0;
    const char *end = data.constData() + data.size();
    for (const char *at = data.constData(); at != end; ++at) {
        at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        count += size_t(end - at - 1) >= length && std::memcmp(at + 1, name, length) == 0;
    }
    return count;
}

// A groups value, as the key under which its split is kept: looked up by the
// bytes in the document, kept with bytes of its own. (Blanks at the ends of
// the bytes change nothing: they separate groups.)
struct GroupsKey
{
    std::string_view bytes; // UTF-8
    QByteArray storage;     // where a kept key's bytes are

    GroupsKey kept() const
    {
        const QByteArray copy(bytes.data(), int(bytes.size()));
        return GroupsKey{std::string_view(copy.constData(), size_t(copy.size())), copy};
    }
};

bool operator==(const GroupsKey &a, const GroupsKey &b)
{
    return a.bytes == b.bytes;
}

uint qHash(const GroupsKey &key, uint seed)
{
    return qHashBits(key.bytes.data(), key.bytes.size(), seed);
}

// The bytes of an element's groups value: as the document has them where it
// can (most projects), else converted into *storage.
std::string_view groupsBytes(const ManifestElementView &element, QByteArray *storage)
{
    if (const auto literal = element.literalValue(QLatin1String("groups")))
        return *literal;
    *storage = element.attribute("groups").toUtf8();
    return std::string_view(storage->constData(), size_t(storage->size()));
}

std::string_view groupsBytes(const ManifestElement &element, QByteArray *storage)
{
    *storage = element.attribute("groups").toUtf8();
    return std::string_view(storage->constData(), size_t(storage->size()));
}

QString withoutTrailingSlashes(QString value)
{
    while (value.size() > 1 && value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

void chopTrailingSlashes(QString *value)
{
    int size = value->size();
    while (size > 1 && value->at(size - 1) == QLatin1Char('/'))
        --size;
    if (size < value->size())
        value->truncate(size);
}

// Removes "." and ".." segments; ".." never climbs above the start.
QString normalisedPath(const QString &path)
{
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList kept;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept << segment;
    }
    return (absolute ? QStringLiteral("/") : QString()) + kept.join(QLatin1Char('/'));
}


// A yes/no attribute as the standard reads it; anything else is no.
bool isTrue(const QString &value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

// An element as messages and warnings show it: <name a="1" b="2">.
QString elementText(const ManifestElement &element)
{
    QString text = QLatin1Char('<') + element.name;
    for (const auto &[name, value] : element.attributes)
        text += QStringLiteral(" %1=\"%2\"").arg(name, value);
    return text + QLatin1Char('>');
}

QString elementText(const ManifestElementView &element)
{
    return elementText(element.toElement());
}

QString totalSizeProblem()
{
    return QStringLiteral("the manifest and the files it reads are larger than %1 MiB together")
        .arg(RepoManifest::kMaxTotalSize / (1024 * 1024));
}

// A manifest file, unless it is larger than a manifest may be (*why says so,
// or why the file cannot be read).
QByteArray readManifestFile(const QString &path, QString *why)
{
    const qint64 limit = RepoManifest::kMaxFileSize;
    const auto tooLarge = [&] {
        *why = QStringLiteral("the manifest %1 is larger than %2 MiB").arg(path).arg(limit / (1024 * 1024));
        return QByteArray();
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        *why = QStringLiteral("cannot read the manifest ") + FileOps::systemError(path, errno);
        if (fd >= 0)
            ::close(fd);
        return QByteArray();
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (info.st_size > limit)
        return tooLarge();
    // Read at the size the file has, with room for one byte more, which tells
    // a file that grew meanwhile: that one is read on to its end, at most
    // one byte past the limit. (A buffer of the limit's size would be
    // allocated and cleared at every read, for files of some kilobytes.)
    QByteArray data(int(info.st_size) + 1, Qt::Uninitialized);
    int filled = 0;
    while (true) {
        if (filled == data.size()) {
            if (filled > limit)
                return tooLarge();
            data.resize(int(std::min<qint64>(limit + 1, 2 * qint64(filled))));
        }
        const ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = QStringLiteral("cannot read the manifest ") + FileOps::systemError(path, errno);
            return QByteArray();
        }
        if (got == 0)
            break;
        filled += int(got);
    }
    if (filled > limit)
        return tooLarge();
    data.resize(filled);
    return data;
}

// One reading of a manifest's documents in order, each included file in its
// place: the projects as declared (remote and revision as the elements give
// them, resolved once every remote and the default are known, as the
// standard resolves them), with removals and extensions applied as they
// come.
class ManifestReading
{
public:
    enum class Outcome { Read, Refused, Restart };

    // fullyRead: documents for the full reader (the scanner gave up on them
    // in an earlier reading); files: what has been loaded, kept across
    // readings.
    ManifestReading(const QString &includeRoot, const QSet<QString> &fullyRead, QHash<QString, QByteArray> *files)
        : m_includeRoot(includeRoot)
        , m_fullyRead(fullyRead)
        , m_files(files)
    {
        if (!includeRoot.isEmpty())
            m_canonicalRoot = QFileInfo(includeRoot).canonicalFilePath();
    }

    // One top-level document: the main manifest or a local one.
    Outcome readTopLevel(const QByteArray &data, const QString &key, const QString &label, const QString &localGroup)
    {
        if (!addSize(data.size()))
            return m_outcome;
        Scope scope;
        if (!localGroup.isEmpty())
            scope.groups << localGroup;
        if (!key.isEmpty()) {
            m_readFiles.insert(key);
            m_open << key;
        }
        readDocument(data, key, label, scope);
        if (!key.isEmpty())
            m_open.removeLast();
        return m_outcome;
    }

    QString error() const { return m_error; }
    QString restartKey() const { return m_restartKey; }

    // Resolves what waited for every remote and the default, checks base-rev
    // and leaves the projects that were not removed, in document order.
    bool finish()
    {
        for (const RevisionCheck &check : qAsConst(m_revisionChecks)) {
            const QString revision = effectiveRevision(check.revision, check.revisionRemote);
            if (revision != check.baseRevision)
                return refuse(QStringLiteral("%1 expects revision \"%2\" of project \"%3\", which has \"%4\"")
                                  .arg(check.element, check.baseRevision, check.project, revision));
        }
        // A project given another remote by <extend-project> keeps the
        // revision it had from its first remote, as in the standard.
        for (auto from = m_revisionRemote.cbegin(); from != m_revisionRemote.cend(); ++from) {
            RepoProject &project = m_projects[from.key()];
            if (project.revision.isEmpty())
                project.revision = effectiveRevision(QString(), from.value());
        }
        if (!m_removed.isEmpty()) {
            int kept = 0;
            for (int index = 0; index < m_projects.size(); ++index) {
                if (!isRemoved(index))
                    m_projects[kept++] = std::move(m_projects[index]);
            }
            m_projects.resize(kept);
        }
        return true;
    }

    QVector<RepoProject> m_projects;
    QHash<QString, Remote> m_remotes;
    QString m_defaultRemote;
    QString m_defaultRevision;
    QString m_defaultUpstream;
    QString m_defaultDestBranch;

private:
    // What a file passes to the projects it declares.
    struct Scope
    {
        QStringList groups; // of the includes (and local manifest) it was read through
        QString revision;   // of the include that read it: for projects that give none
    };
    // The element at depth 1 whose children are read.
    enum class Parent { Other, Project, Extension };
    // base-rev: checked once every remote and the default are known.
    struct RevisionCheck
    {
        QString element;
        QString project;
        QString revision; // as the project had it then
        QString revisionRemote;
        QString baseRevision;
    };

    bool refuse(const QString &message)
    {
        m_error = m_label.isEmpty() ? message : QStringLiteral("%1 (in %2)").arg(message, m_label);
        m_outcome = Outcome::Refused;
        return false;
    }

    bool addSize(qint64 size)
    {
        m_totalSize += size;
        if (m_totalSize <= RepoManifest::kMaxTotalSize)
            return true;
        return refuse(QStringLiteral("the manifest and the files it reads are larger than %1 MiB together")
                          .arg(RepoManifest::kMaxTotalSize / (1024 * 1024)));
    }

    bool readDocument(const QByteArray &data, const QString &key, const QString &label, const Scope &scope)
    {
        const QString outerLabel = std::exchange(m_label, label);
        const Scope *outerScope = std::exchange(m_scope, &scope);
        const auto restore = qScopeGuard([&] {
            m_label = outerLabel;
            m_scope = outerScope;
            m_parent = Parent::Other;
        });
        m_parent = Parent::Other;
        bool sawRoot = false;
        const auto visit = [this, &sawRoot](const auto &element, int depth) {
            if (depth == 0) {
                if (element.name != QLatin1String("manifest"))
                    return refuse(QStringLiteral("the manifest's root element is not <manifest>"));
                sawRoot = true;
                return true;
            }
            return depth == 1 ? visitChild(element) : visitGrandchild(element);
        };
        if (m_fullyRead.contains(key)) {
            ManifestXmlReader reader;
            if (!reader.readWithQt(data, visit)) {
                if (m_outcome != Outcome::Read)
                    return false; // the visitor said why
                return refuse(QStringLiteral("the manifest is not well-formed XML (%1)").arg(reader.errorString()));
            }
        } else {
            switch (ManifestXmlReader::scanPlainViews(data, visit)) {
            case ManifestXmlReader::Scan::Complete:
                break;
            case ManifestXmlReader::Scan::Stopped:
                return false;
            case ManifestXmlReader::Scan::NotPlain:
                // Read again from the start with the full reader for this
                // file: what it has passed on so far may have been acted on.
                m_restartKey = key;
                m_outcome = Outcome::Restart;
                return false;
            }
        }
        if (!sawRoot)
            return refuse(QStringLiteral("the manifest is empty"));
        return true;
    }

    template <typename Element>
    bool visitChild(const Element &element)
    {
        m_parent = Parent::Other;
        const auto &name = element.name;
        if (name == QLatin1String("project"))
            return declareProject(element);
        if (name == QLatin1String("remote")) {
            const QString remoteName = element.attribute("name");
            if (const QString why = RepoPathCheck::remoteNameProblem(remoteName); !why.isEmpty())
                return refuse(QStringLiteral("remote name \"%1\" %2").arg(remoteName, why));
            QStringList meaning;
            for (const char *attribute : kRemoteAttributes)
                meaning << element.attribute(QLatin1String(attribute));
            const QString declaration = QStringLiteral("%1 in %2").arg(
                elementText(element), m_label.isEmpty() ? QStringLiteral("the main manifest") : m_label);
            if (const auto declared = m_remotes.constFind(remoteName); declared != m_remotes.cend()) {
                if (declared->meaning == meaning)
                    return true;
                return refuse(QStringLiteral("remote \"%1\" is declared twice, differently: %2, then %3")
                                  .arg(remoteName, declared->declaration, elementText(element)));
            }
            Remote remote{element.attribute("fetch"), element.attribute("revision"), QString(), meaning, declaration};
            if (const QString why = RepoPathCheck::urlProblem(remote.fetch); !why.isEmpty())
                return refuse(QStringLiteral("fetch address of remote \"%1\" %2").arg(remoteName, why));
            m_remotes.insert(remoteName, remote);
        } else if (name == QLatin1String("default")) {
            m_defaultRemote = element.attribute("remote");
            m_defaultRevision = element.attribute("revision");
            m_defaultUpstream = element.attribute("upstream");
            m_defaultDestBranch = element.attribute("dest-branch");
        } else if (name == QLatin1String("include")) {
            return include(element);
        } else if (name == QLatin1String("remove-project")) {
            return removeProjects(element);
        } else if (name == QLatin1String("extend-project")) {
            return extendProjects(element);
        } else if (name == QLatin1String("submanifest")) {
            return refuse(QStringLiteral("<submanifest> (the projects of another manifest) is not supported"));
        }
        return true;
    }

    template <typename Element>
    bool visitGrandchild(const Element &element)
    {
        if (m_parent == Parent::Other)
            return true;
        const auto &name = element.name;
        if (name == QLatin1String("copyfile") || name == QLatin1String("linkfile")) {
            const QString text = elementText(element);
            if (m_parent == Parent::Project) {
                m_projects.last().skippedElements << text;
            } else {
                for (const int index : qAsConst(m_extended))
                    m_projects[index].skippedElements << text;
            }
        } else if (name == QLatin1String("project")) {
            return refuse(QStringLiteral("<project> inside a project (a sub-project) is not supported"));
        }
        return true;
    }

    template <typename Element>
    bool declareProject(const Element &element)
    {
        // Made in its place: a manifest declares thousands.
        m_projects.resize(m_projects.size() + 1);
        RepoProject &project = m_projects.last();
        project.name = element.attribute("name");
        project.path = element.attribute("path");
        if (project.path.isEmpty())
            project.path = project.name;
        // Projects share a few groups values: each is split and kept once
        // (thousands of copies of the same list cost fresh memory), found by
        // the bytes of the value.
        QByteArray converted;
        const GroupsKey groups{groupsBytes(element, &converted), QByteArray()};
        auto split = m_groupLists.constFind(groups);
        if (split == m_groupLists.cend())
            split = m_groupLists.insert(groups.kept(), RepoProject::splitGroups(element.attribute("groups")));
        project.groups = *split;
        project.groups << m_scope->groups;
        project.remote = element.attribute("remote");
        project.revision = element.attribute("revision");
        if (project.revision.isEmpty())
            project.revision = m_scope->revision;
        project.upstream = element.attribute("upstream");
        project.destBranch = element.attribute("dest-branch");
        if (m_indexed)
            index(m_projects.size() - 1, project);
        m_parent = Parent::Project;
        return true;
    }

    template <typename Element>
    bool include(const Element &element)
    {
        const QString name = element.attribute("name");
        const QString what = QStringLiteral("include \"%1\"").arg(name);
        if (const QString why = RepoPathCheck::projectPathProblem(name); !why.isEmpty())
            return refuse(QStringLiteral("%1 %2").arg(what, why));
        if (m_canonicalRoot.isEmpty())
            return refuse(QStringLiteral("%1: there is no manifest checkout to read it from").arg(what));
        const QFileInfo file(m_includeRoot + QLatin1Char('/') + name);
        const QString key = file.canonicalFilePath();
        if (key.isEmpty() || !file.isFile())
            return refuse(QStringLiteral("%1 names no file of the manifest checkout").arg(what));
        if (!key.startsWith(m_canonicalRoot + QLatin1Char('/')))
            return refuse(QStringLiteral("%1 leads out of the manifest checkout").arg(what));
        if (m_open.contains(key))
            return refuse(QStringLiteral("%1 is a cycle: the file is being read already").arg(what));
        if (m_readFiles.contains(key))
            return true; // each file once
        m_readFiles.insert(key);

        auto data = m_files->constFind(key);
        if (data == m_files->cend()) {
            QString why;
            const QByteArray read = readManifestFile(key, &why);
            if (!why.isEmpty())
                return refuse(why);
            data = m_files->insert(key, read);
        }
        if (!addSize(data->size()))
            return false;

        Scope scope;
        scope.groups = RepoProject::splitGroups(element.attribute("groups")) + m_scope->groups;
        scope.revision = element.attribute("revision");
        m_open << key;
        const bool read = readDocument(*data, key, name, scope);
        m_open.removeLast();
        return read;
    }

    // The projects matching an element's name and path (either may be
    // empty, not both), in document order.
    QVector<int> matching(const QString &name, const QString &path)
    {
        if (!m_indexed) {
            m_indexed = true;
            for (int at = 0; at < m_projects.size(); ++at) {
                if (!isRemoved(at))
                    index(at, m_projects.at(at));
            }
        }
        QVector<int> found = name.isEmpty() ? m_byPath.value(path) : m_byName.value(name);
        if (!name.isEmpty() && !path.isEmpty()) {
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [&](int at) { return keyOf(m_projects.at(at).path) != path; }),
                        found.end());
        }
        return found;
    }

    template <typename Element>
    bool removeProjects(const Element &element)
    {
        const QString name = keyOf(element.attribute("name"));
        const QString path = keyOf(element.attribute("path"));
        if (name.isEmpty() && path.isEmpty())
            return refuse(QStringLiteral("<remove-project> names no project (it needs a name, a path or both)"));
        const QVector<int> found = matching(name, path);
        if (found.isEmpty() && !isTrue(element.attribute("optional")))
            return refuse(QStringLiteral("%1 matches no project").arg(elementText(element)));
        const QString baseRevision = element.attribute("base-rev");
        for (const int at : found) {
            if (!baseRevision.isEmpty())
                checkBaseRevision(element, at, baseRevision);
            if (m_removed.size() < m_projects.size())
                m_removed.resize(m_projects.size());
            m_removed[at] = true;
            unindex(&m_byName, keyOf(m_projects.at(at).name), at);
            unindex(&m_byPath, keyOf(m_projects.at(at).path), at);
        }
        return true;
    }

    template <typename Element>
    bool extendProjects(const Element &element)
    {
        const QString name = keyOf(element.attribute("name"));
        if (name.isEmpty())
            return refuse(QStringLiteral("<extend-project> names no project"));
        const QString path = keyOf(element.attribute("path"));
        const QString destPath = element.attribute("dest-path");
        m_extended = matching(name, path);
        if (m_extended.isEmpty())
            return refuse(QStringLiteral("%1 matches no project").arg(elementText(element)));
        if (!destPath.isEmpty() && path.isEmpty() && m_byName.value(name).size() > 1)
            return refuse(QStringLiteral("%1 moves several projects to one path").arg(elementText(element)));
        const QStringList groups = RepoProject::splitGroups(element.attribute("groups"));
        const QString revision = element.attribute("revision");
        const QString remote = element.attribute("remote");
        const QString upstream = element.attribute("upstream");
        const QString destBranch = element.attribute("dest-branch");
        const QString baseRevision = element.attribute("base-rev");
        for (const int at : qAsConst(m_extended)) {
            RepoProject &project = m_projects[at];
            project.groups << groups;
            if (!revision.isEmpty()) {
                if (!baseRevision.isEmpty())
                    checkBaseRevision(element, at, baseRevision);
                project.revision = revision;
                m_revisionRemote.remove(at);
            }
            if (!remote.isEmpty()) {
                if (project.revision.isEmpty() && !m_revisionRemote.contains(at))
                    m_revisionRemote.insert(at, project.remote);
                project.remote = remote;
            }
            if (!upstream.isEmpty())
                project.upstream = upstream;
            if (!destBranch.isEmpty())
                project.destBranch = destBranch;
            if (!destPath.isEmpty()) {
                unindex(&m_byPath, keyOf(project.path), at);
                project.path = destPath;
                m_byPath[keyOf(project.path)] << at;
            }
        }
        m_parent = Parent::Extension;
        return true;
    }

    template <typename Element>
    void checkBaseRevision(const Element &element, int at, const QString &baseRevision)
    {
        const RepoProject &project = m_projects.at(at);
        m_revisionChecks << RevisionCheck{elementText(element), project.name, project.revision,
                                          m_revisionRemote.value(at, project.remote), baseRevision};
    }

    // The revision of a project that declares revision (maybe none) and
    // takes the revision of remoteName (empty: the default remote).
    QString effectiveRevision(const QString &revision, const QString &remoteName) const
    {
        if (!revision.isEmpty())
            return revision;
        const QString remote = remoteName.isEmpty() ? m_defaultRemote : remoteName;
        const QString ofRemote = m_remotes.value(remote).revision;
        return ofRemote.isEmpty() ? m_defaultRevision : ofRemote;
    }

    bool isRemoved(int at) const { return at < m_removed.size() && m_removed.at(at); }

    void index(int at, const RepoProject &project)
    {
        m_byName[keyOf(project.name)] << at;
        m_byPath[keyOf(project.path)] << at;
    }

    static void unindex(QHash<QString, QVector<int>> *index, const QString &key, int at)
    {
        const auto entry = index->find(key);
        if (entry != index->end())
            entry->removeOne(at);
    }

    // Names and paths as <remove-project> and <extend-project> match them.
    static QString keyOf(const QString &value) { return withoutTrailingSlashes(value); }

    const QString m_includeRoot;
    QString m_canonicalRoot;
    const QSet<QString> &m_fullyRead;
    QHash<QString, QByteArray> *m_files;

    Outcome m_outcome = Outcome::Read;
    QString m_error;
    QString m_restartKey;
    qint64 m_totalSize = 0;
    QSet<QString> m_readFiles;
    QStringList m_open; // the includes being read, outermost first
    QString m_label;
    const Scope *m_scope = nullptr;
    Parent m_parent = Parent::Other;
    QVector<int> m_extended; // by the last <extend-project>

    QHash<GroupsKey, QStringList> m_groupLists;
    QVector<bool> m_removed; // by index; shorter than m_projects when the rest are not
    // Built at the first removal or extension: most manifests have none.
    bool m_indexed = false;
    QHash<QString, QVector<int>> m_byName;
    QHash<QString, QVector<int>> m_byPath;
    // Projects whose revision comes from another remote than their own.
    QHash<int, QString> m_revisionRemote;
    QVector<RevisionCheck> m_revisionChecks;
};

} // namespace

QString resolveFetchUrl(const QString &manifestUrl, const QString &fetch)
{
    if (fetch.contains(QLatin1String("://")) || isScpLike(fetch) || fetch.startsWith(QLatin1Char('/')))
        return withoutTrailingSlashes(fetch);

    QString prefix;
    QString path;
    const int scheme = manifestUrl.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const int slash = manifestUrl.indexOf(QLatin1Char('/'), scheme + 3);
        prefix = slash < 0 ? manifestUrl : manifestUrl.left(slash);
        path = slash < 0 ? QString() : manifestUrl.mid(slash);
    } else if (isScpLike(manifestUrl)) {
        const int colon = manifestUrl.indexOf(QLatin1Char(':'));
        prefix = manifestUrl.left(colon + 1);
        path = manifestUrl.mid(colon + 1);
    } else {
        path = manifestUrl;
    }
    // The last segment of the manifest address names the manifest
    // repository itself; relative values start from its folder.
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString resolved = normalisedPath(folder + fetch);
    if (resolved == QLatin1String("/") && scheme >= 0)
        resolved.clear();
    return withoutTrailingSlashes(prefix + resolved);
}

bool RepoManifest::fail(const QString &message)
{
    m_error = message;
    m_projects.clear();
    m_pathOrder.clear();
    return false;
}

bool RepoManifest::load(const QString &filePath, const QString &manifestUrl, const QStringList &localManifests)
{
    QVector<Document> documents;
    qint64 total = 0;
    for (const QString &path : QStringList(filePath) + localManifests) {
        Document document;
        QString why;
        document.data = readManifestFile(path, &why);
        if (!why.isEmpty())
            return fail(why);
        total += document.data.size();
        if (total > kMaxTotalSize)
            return fail(totalSizeProblem());
        const QFileInfo file(path);
        document.key = file.canonicalFilePath();
        if (!documents.isEmpty()) {
            document.label = QStringLiteral("local manifest %1").arg(file.fileName());
            document.localGroup = QLatin1String(kLocalGroupPrefix) + file.completeBaseName();
        }
        documents << document;
    }
    return read(documents, manifestUrl, QFileInfo(filePath).absolutePath());
}

bool RepoManifest::localManifestFiles(const QString &folder, QStringList *files)
{
    files->clear();
    const QFileInfo info(folder);
    if (!info.exists())
        return true;
    if (!info.isDir() || !info.isReadable())
        return false;
    // By name as the standard sorts it (code points, not the locale).
    QStringList names = QDir(folder).entryList({QStringLiteral("*.xml")},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end());
    for (const QString &name : qAsConst(names))
        *files << folder + QLatin1Char('/') + name;
    return true;
}

bool RepoManifest::parse(const QByteArray &data, const QString &manifestUrl, const QString &includeRoot)
{
    return read({Document{QString(), data, QString(), QString()}}, manifestUrl, includeRoot);
}

bool RepoManifest::read(const QVector<Document> &documents, const QString &manifestUrl, const QString &includeRoot)
{
    m_projects.clear();
    m_pathOrder.clear();
    m_error.clear();

    // A document the scanner gives up on part-way is read again from the
    // start, with every document before it, the full reader taking that one.
    QSet<QString> fullyRead;
    QHash<QString, QByteArray> files; // included files, loaded once
    std::unique_ptr<ManifestReading> reading;
    for (bool again = true; again;) {
        again = false;
        reading = std::make_unique<ManifestReading>(includeRoot, fullyRead, &files);
        reading->m_projects.reserve(countTags("project", documents.first().data));
        for (const Document &document : documents) {
            const auto outcome = reading->readTopLevel(document.data, document.key, document.label,
                                                       document.localGroup);
            if (outcome == ManifestReading::Outcome::Refused)
                return fail(reading->error());
            if (outcome == ManifestReading::Outcome::Restart) {
                // Each document is handed over at most once: this ends.
                again = !fullyRead.contains(reading->restartKey());
                if (!again)
                    return fail(QStringLiteral("the manifest cannot be read"));
                fullyRead.insert(reading->restartKey());
                break;
            }
        }
    }
    if (!reading->finish())
        return fail(reading->error());
    m_projects = std::move(reading->m_projects);
    QHash<QString, Remote> &remotes = reading->m_remotes;
    const QString &defaultRemote = reading->m_defaultRemote;
    const QString &defaultRevision = reading->m_defaultRevision;

    // Every project in path order, found before the checks: a project whose
    // path an earlier one has follows that one directly (the sort is stable),
    // and the first such project is where the checks in document order stop.
    const auto checkedPath = [this](int index) {
        QStringView path(m_projects.at(index).path);
        while (path.size() > 1 && path.back() == QLatin1Char('/'))
            path.chop(1); // as the checks leave it
        return path;
    };
    m_pathOrder.resize(m_projects.size());
    std::iota(m_pathOrder.begin(), m_pathOrder.end(), 0);
    const auto sortBy = [this](auto before) {
        // Real manifests mostly list their projects by path already: a pass
        // that finds them in order costs a fraction of the sort.
        if (!std::is_sorted(m_pathOrder.cbegin(), m_pathOrder.cend(), before))
            std::stable_sort(m_pathOrder.begin(), m_pathOrder.end(), before);
    };
    // A path ending in "/" is rare: the paths are compared as they stand
    // unless one does.
    if (std::any_of(m_projects.cbegin(), m_projects.cend(), [](const RepoProject &project) {
            return project.path.size() > 1 && project.path.endsWith(QLatin1Char('/'));
        }))
        sortBy([&checkedPath](int a, int b) { return checkedPath(a).compare(checkedPath(b)) < 0; });
    else
        sortBy([this](int a, int b) { return m_projects.at(a).path < m_projects.at(b).path; });
    int firstRepeatedPath = -1;
    for (int at = 1; at < m_pathOrder.size(); ++at) {
        const int index = m_pathOrder.at(at);
        if ((firstRepeatedPath < 0 || index < firstRepeatedPath)
            && checkedPath(index) == checkedPath(m_pathOrder.at(at - 1)))
            firstRepeatedPath = index;
    }
    // Only a manifest that came from this computer may fetch from it.
    const bool localManifest = isLocalAddress(manifestUrl);
    QString acceptedRevision; // most projects share one: checked once
    // Most projects share a remote too: looked up when it changes.
    auto remote = remotes.end();
    QString remoteName;
    for (int index = 0; index < m_projects.size(); ++index) {
        RepoProject &project = m_projects[index];
        if (const QString why = RepoPathCheck::projectPathProblem(project.name); !why.isEmpty())
            return fail(QStringLiteral("project name \"%1\" %2").arg(project.name, why));
        if (const QString why = RepoPathCheck::checkoutPathProblem(project.path); !why.isEmpty())
            return fail(QStringLiteral("path \"%1\" of project \"%2\" %3").arg(project.path, project.name, why));
        chopTrailingSlashes(&project.name);
        chopTrailingSlashes(&project.path);
        if (index == firstRepeatedPath)
            return fail(QStringLiteral("path \"%1\" is used by two projects").arg(project.path));

        if (project.remote.isEmpty())
            project.remote = defaultRemote;
        if (remote == remotes.end() || project.remote != remoteName) {
            remote = remotes.find(project.remote);
            if (remote == remotes.end())
                return fail(QStringLiteral("project \"%1\" names no declared remote").arg(project.name));
            remoteName = project.remote;
        }
        if (remote->resolvedFetch.isNull()) {
            remote->resolvedFetch = resolveFetchUrl(manifestUrl, remote->fetch);
            remote->separatorAcrossName = separatorMayJoinName(remote->resolvedFetch);
            // A manifest from the network has no say over the repositories
            // of this computer: it would have them copied into the workspace.
            if (!localManifest && isLocalAddress(remote->resolvedFetch))
                return fail(QStringLiteral("project \"%1\" would be fetched from the local address \"%2\" "
                                           "(remote \"%3\"): a manifest from %4 may name network addresses only")
                                .arg(project.name, remote->resolvedFetch, remoteName, manifestUrl));
        }
        project.fetch = remote->resolvedFetch;
        // The address is the fetch address, maybe a "/" (which the separator
        // lacks), and the name: the separator can only lie in one of them or
        // across a junction without the "/".
        const QString url = remote->separatorAcrossName ? project.url() : QString();
        for (const QString *field : {&std::as_const(project.path), &std::as_const(project.name), &url}) {
            if (holdsListSeparator(*field))
                return fail(QStringLiteral("\"%1\" of project \"%2\" holds the list separator \"%3\"")
                                .arg(field == &url ? project.url() : *field, project.name,
                                     QLatin1String(kListFieldSeparator)));
        }

        if (project.revision.isEmpty())
            project.revision = !remote->revision.isEmpty() ? remote->revision : defaultRevision;
        if (project.upstream.isEmpty())
            project.upstream = reading->m_defaultUpstream;
        if (project.destBranch.isEmpty())
            project.destBranch = reading->m_defaultDestBranch;
        if (acceptedRevision.isEmpty() || project.revision != acceptedRevision) {
            if (const QString why = RepoPathCheck::revisionProblem(project.revision); !why.isEmpty())
                return fail(QStringLiteral("revision \"%1\" of project \"%2\" %3")
                                .arg(project.revision, project.name, why));
            acceptedRevision = project.revision;
        }
    }
    return true;
}

QVector<RepoProject> RepoManifest::find(const QString &key) const
{
    const QString wanted = withoutTrailingSlashes(key);
    QVector<RepoProject> result;
    for (const RepoProject &project : m_projects) {
        if (project.name == wanted || project.path == wanted)
            result << project;
    }
    return result;
}
