#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The demo's web site, served by the stand-in server from a folder: the
// maker's home page, a details page per product, the document, video and
// cloud-drive pages the catalogue links to, the help page, the feedback
// thread and the client's download page. Plain HTML with the style inline
// and pictures drawn as inline SVG: nothing is fetched from anywhere else.
// Links between pages are relative, so the pages do not depend on the port.
namespace DemoSite {

// Help page path fixed by the program: "https://" + wiki host + this.
inline constexpr char kHelpPage[] = "p/zqd-class/wiki/Home";
// The forum's feedback thread that the settings menu opens.
inline constexpr char kFeedbackPage[] = "thread-29762-1-1.html";
// The client's download page (deployment value ClientDownloadLink).
inline constexpr char kClientPage[] = "korvan.html";

// Project pages: this folder + "/" + the repository name (the demo's
// "Gitee" prefix, so the tree's page button shows a project's files and
// README).
inline constexpr char kProjectPagesDir[] = "gitee";

// A project's files as its repository holds them: relative path -> content.
using ProjectTree = QMap<QString, QByteArray>;

// Site path (no leading "/") -> page. A path without ".html" is a page the
// server must give as HTML: its file is path + "/index.html". trees: the
// files of every project by repository name, for the project pages.
QMap<QString, QByteArray> pages(const QMap<QString, ProjectTree> &trees);

} // namespace DemoSite
