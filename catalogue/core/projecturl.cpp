/*
 * Moves a catalogue address between the two hosting sites' deployment prefixes, or strips the
 * prefix, through one helper that rewrites only addresses beginning with the source prefix.
 */
#include "projecturl.h"

#include "deployment.h"

namespace {

bool beginsWith(const QString &url, const QString &prefix)
{
    return !prefix.isEmpty() && url.startsWith(prefix);
}

QString moved(const QString &url, const QString &from, const QString &to)
{
    return beginsWith(url, from) ? QString(url).replace(from, to) : url;
}

} // namespace

namespace ProjectUrl {

QString onGitee(const QString &url)
{
    return moved(url, deployment().githubPrefix, deployment().giteePrefix);
}

QString onGithub(const QString &url)
{
    return moved(url, deployment().giteePrefix, deployment().githubPrefix);
}

QString restAfterSite(const QString &url)
{
    const QString &github = deployment().githubPrefix;
    const QString &gitee = deployment().giteePrefix;
    // The GitHub prefix is tried first; with prefix P, P followed by "a/b" gives "a/b".
    return beginsWith(url, github) ? moved(url, github, QString()) : moved(url, gitee, QString());
}

} // namespace ProjectUrl
