#pragma once

#include <QString>

// A project's remote address on the two code-hosting sites. The catalogue's
// addresses begin with one site's prefix (deployment().giteePrefix or
// githubPrefix, exact case); the same project lives under the same rest on
// the other site. An empty prefix matches nothing.
namespace ProjectUrl {

// An address that begins with the GitHub prefix has every occurrence of that
// prefix replaced by the Gitee prefix; any other address is returned as it is.
QString onGitee(const QString &url);
// The same from Gitee to GitHub.
QString onGithub(const QString &url);
// The address without its site: every occurrence of the GitHub prefix taken
// out when it begins with that prefix, else of the Gitee prefix when it
// begins with that one, else the whole address.
QString restAfterSite(const QString &url);

} // namespace ProjectUrl
