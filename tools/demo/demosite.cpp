/*
 * Renders the demo web site as a map from site-relative path to UTF-8 HTML. pages() gathers the
 * four fixed pages, one page per product plus its doc, video and cloud pages, and one page per
 * project tree. Every page goes through page(), which wraps the body in the shared header, style
 * and footer. page() uses rootOf to turn header links into relative ones, so the site works
 * wherever its folder is served from. Catalogue text is HTML-escaped before it is placed in
 * markup. Paths come from DemoCatalogue's page functions, so links and page keys agree.
 */
#include "demosite.h"

#include "democatalogue.h"
#include "formatbytesize.h"

namespace DemoSite {

namespace {

using DemoCatalogue::Category;
using DemoCatalogue::Link;
using DemoCatalogue::Product;

// The client's own accent, so the pages sit well beside it.
constexpr char kAccent[] = "#34c388";

// Every ACCENT in this sheet is a placeholder that page() replaces with kAccent.
const char kStyle[] = R"(
* { box-sizing: border-box; }
body { margin: 0; font-family: "Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif;
       font-size: 15px; line-height: 1.7; color: #2b2f33; background: #f4f6f8; }
a { color: #1a8f5f; text-decoration: none; }
a:hover { text-decoration: underline; }
header { background: #26292c; color: #f2f2f2; padding: 0 32px; height: 52px; display: flex; align-items: center; }
header .brand { font-size: 20px; font-weight: bold; letter-spacing: 2px; color: #f2f2f2; }
header .brand span { color: ACCENT; }
header nav { margin-left: auto; }
header nav a { color: #cfd3d6; margin-left: 24px; }
main { max-width: 960px; margin: 0 auto; padding: 24px 32px 48px; }
.hero { display: flex; gap: 28px; align-items: center; background: #fff; border-radius: 10px; padding: 24px;
        box-shadow: 0 1px 3px rgba(0,0,0,.08); }
.hero h1 { margin: 0 0 6px; font-size: 26px; }
.hero p { margin: 0; color: #5b6268; }
.tag { display: inline-block; background: ACCENT; color: #fff; border-radius: 4px; padding: 0 8px; font-size: 13px; }
section { background: #fff; border-radius: 10px; padding: 8px 24px 16px; margin-top: 20px;
          box-shadow: 0 1px 3px rgba(0,0,0,.08); }
h2 { font-size: 18px; border-left: 4px solid ACCENT; padding-left: 10px; margin: 16px 0 10px; }
table { border-collapse: collapse; width: 100%; }
td, th { border-bottom: 1px solid #e6e9ec; padding: 8px 10px; text-align: left; vertical-align: top; }
th { width: 120px; color: #5b6268; font-weight: normal; }
.files th { width: auto; white-space: nowrap; font-family: monospace; }
ul { margin: 4px 0; padding-left: 22px; }
.grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(260px, 1fr)); gap: 14px; }
.card { background: #fff; border-radius: 10px; padding: 14px 18px; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
.card b { display: block; font-size: 16px; }
.muted { color: #8a9196; font-size: 13px; }
.note { background: #eefaf4; border: 1px solid #bfe8d4; border-radius: 8px; padding: 10px 14px; margin-top: 16px; }
.code { font-family: monospace; background: #f0f2f4; border-radius: 4px; padding: 1px 6px; }
input { font-size: 15px; padding: 6px 10px; border: 1px solid #c9ced2; border-radius: 6px; width: 140px; }
button { font-size: 15px; padding: 6px 18px; border: 0; border-radius: 6px; background: ACCENT; color: #fff; }
.post { display: flex; gap: 16px; border-bottom: 1px solid #e6e9ec; padding: 14px 0; }
.avatar { flex: none; width: 44px; height: 44px; border-radius: 50%; background: ACCENT; color: #fff;
          text-align: center; line-height: 44px; font-weight: bold; }
footer { text-align: center; color: #8a9196; font-size: 13px; padding: 24px; }
)";

QString esc(const char *text)
{
    // Catalogue strings are UTF-8. Escaping keeps characters such as < and & in names from
    // breaking the markup.
    return QString::fromUtf8(text).toHtmlEscaped();
}

// "../" once per folder in path, so relative links reach the site root.
QString rootOf(const QString &path)
{
    // One "../" per slash: "products/core.html" gives "../", "a/b/c.html" gives "../../", and
    // "index.html" gives an empty prefix.
    return QStringLiteral("../").repeated(path.count(QLatin1Char('/')));
}

QByteArray page(const QString &path, const QString &title, const QString &body)
{
    const QString root = rootOf(path);
    QString style = QString::fromUtf8(kStyle);
    // Replaced for every page, so each page carries a complete style sheet.
    style.replace(QStringLiteral("ACCENT"), QLatin1String(kAccent));
    // The multi-argument arg() fills everything in one pass, so a "%" in the title or body is not
    // substituted again. %3, the root prefix, appears in four links and each gets the same value.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n"
               "<header><a class=\"brand\" href=\"%3index.html\">AST<span>REL</span></a>"
               "<nav><a href=\"%3index.html\">产品</a><a href=\"%3%4\">帮助</a>"
               "<a href=\"%3%5\">反馈</a><a href=\"%3%6\">客户端</a></nav></header>\n"
               "<main>\n%7\n</main>\n"
               "<footer>Astrel 演示站点 · 由 Korvan 演示生成，只在本机提供</footer>\n</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), style, root, QLatin1String(kHelpPage), QLatin1String(kFeedbackPage),
             QLatin1String(kClientPage), body)
        .toUtf8();
}

// A board seen from above: the PCB in its colour, mounting holes, two pin
// headers, a USB connector, the main chip with its name, and an LED.
QString boardPicture(const Product &product)
{
    QString pins;
    // Twenty pins per header, x from 70 to 70 + 19 × 12 = 298. The top row sits at y 22 and the
    // bottom row at y 178, both sharing each x so the rows line up.
    for (int i = 0; i < 20; ++i) {
        const int x = 70 + i * 12;
        pins += QStringLiteral("<circle cx=\"%1\" cy=\"22\" r=\"3.2\" fill=\"#d9b44a\"/>"
                               "<circle cx=\"%1\" cy=\"178\" r=\"3.2\" fill=\"#d9b44a\"/>")
                    .arg(x);
    }
    // The name labels the image, the product colour fills the board unescaped, and the chip name
    // is centred at x 170 on the 80-pixel chip that starts at x 130. The upper-cased slug is
    // printed near the bottom edge.
    return QStringLiteral(
               "<svg width=\"340\" height=\"200\" viewBox=\"0 0 340 200\" role=\"img\" aria-label=\"%1\">"
               "<rect x=\"4\" y=\"4\" width=\"332\" height=\"192\" rx=\"14\" fill=\"%2\"/>"
               "<rect x=\"4\" y=\"4\" width=\"332\" height=\"192\" rx=\"14\" fill=\"none\" stroke=\"#000\" "
               "stroke-opacity=\".25\" stroke-width=\"2\"/>"
               "<circle cx=\"20\" cy=\"20\" r=\"6\" fill=\"#f4f6f8\"/><circle cx=\"320\" cy=\"20\" r=\"6\" fill=\"#f4f6f8\"/>"
               "<circle cx=\"20\" cy=\"180\" r=\"6\" fill=\"#f4f6f8\"/><circle cx=\"320\" cy=\"180\" r=\"6\" fill=\"#f4f6f8\"/>"
               "%3"
               "<rect x=\"0\" y=\"82\" width=\"30\" height=\"36\" rx=\"3\" fill=\"#c8ccd0\"/>"
               "<rect x=\"6\" y=\"90\" width=\"16\" height=\"20\" rx=\"2\" fill=\"#8d9399\"/>"
               "<rect x=\"130\" y=\"60\" width=\"80\" height=\"80\" rx=\"4\" fill=\"#1e2124\"/>"
               "<text x=\"170\" y=\"104\" font-size=\"12\" font-family=\"monospace\" fill=\"#e8e8e8\" "
               "text-anchor=\"middle\">%4</text>"
               "<rect x=\"250\" y=\"70\" width=\"34\" height=\"22\" rx=\"2\" fill=\"#2a2d30\"/>"
               "<rect x=\"250\" y=\"108\" width=\"34\" height=\"22\" rx=\"2\" fill=\"#2a2d30\"/>"
               "<circle cx=\"300\" cy=\"150\" r=\"5\" fill=\"#ff5a4f\"/>"
               "<text x=\"60\" y=\"150\" font-size=\"11\" font-family=\"monospace\" fill=\"#ffffff\" "
               "fill-opacity=\".7\">ASTREL %5</text></svg>")
        .arg(esc(product.name), QLatin1String(product.colour), pins, esc(product.chip),
             QString::fromUtf8(product.slug).toUpper());
}

QString linkList(const QString &root, const QVector<Link> &links, QString (*pageOf)(const Link &))
{
    QString items;
    for (const Link &link : links)
        items += QStringLiteral("<li><a href=\"%1%2\">%3</a></li>").arg(root, pageOf(link), esc(link.title));
    return items;
}

QString specRows(const Product &product)
{
    QString rows;
    // Shared by the product page and every doc page, so both show the same spec table.
    for (const DemoCatalogue::Spec &spec : product.specs)
        rows += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(esc(spec.label), esc(spec.value));
    return rows;
}

QByteArray renderProduct(const Product &product)
{
    // The path is taken first so the root prefix matches this page's folder depth.
    const QString path = DemoCatalogue::productPage(product);
    const QString root = rootOf(path);
    const QString specs = specRows(product);
    QString features;
    for (const char *feature : product.features)
        features += QStringLiteral("<li>%1</li>").arg(esc(feature));
    QString groups;
    for (const DemoCatalogue::Group &group : product.groups)
        groups += QStringLiteral("<li><b>%1</b> <span class=\"muted\">%2</span></li>")
                      .arg(esc(group.groupName), esc(group.descript));
    // Docs and videos go into one list, docs first; cloud links are not listed on the product
    // page.
    const QString learn = linkList(root, product.docs, DemoCatalogue::docPage)
                        + linkList(root, product.videos, DemoCatalogue::videoPage);
    const QString body =
        QStringLiteral("<div class=\"hero\">%1<div><span class=\"tag\">%2</span><h1>%3</h1><p>%4</p></div></div>"
                       "<section><h2>规格</h2><table>%5</table></section>"
                       "<section><h2>特点</h2><ul>%6</ul></section>"
                       "<section><h2>配套资料</h2><ul>%7</ul>"
                       "<p class=\"note\">在 Korvan 客户端的「配套资料」页勾选资料组，点「下载已勾选资料」即可下载到本机。</p>"
                       "</section>%8")
            .arg(boardPicture(product), esc(product.chip), esc(product.name), esc(product.tagline), specs, features,
                 groups,
                 learn.isEmpty() ? QString()
                                 : QStringLiteral("<section><h2>文档与视频</h2><ul>%1</ul></section>").arg(learn));
    return page(path, QString::fromUtf8(product.name), body);
}

QByteArray renderDoc(const Product &product, const Link &link)
{
    const QString path = DemoCatalogue::docPage(link);
    // A doc page repeats the product's tagline and spec table around fixed step-by-step text.
    const QString body =
        QStringLiteral("<section><p class=\"muted\">%1 · 在线文档</p><h1>%2</h1>"
                       "<h2>1 概述</h2><p>%3。本文介绍上电、下载与调试的基本步骤。</p>"
                       "<h2>2 硬件规格</h2><table>%4</table>"
                       "<h2>3 上电与下载</h2><ol><li>用 USB-C 线连接电脑，电源灯亮起。</li>"
                       "<li>打开 Astrel Flash，选择串口与固件。</li><li>点击「下载」，等待进度到 100%。</li></ol>"
                       "<h2>4 常见问题</h2><p><b>找不到串口？</b> 换一根能传数据的 USB 线，或检查驱动。</p>"
                       "</section>")
            .arg(esc(product.name), esc(link.title), esc(product.tagline), specRows(product));
    return page(path, QString::fromUtf8(link.title), body);
}

QByteArray renderVideo(const Product &product, const Link &link)
{
    const QString path = DemoCatalogue::videoPage(link);
    // The cover is a gradient into the product's colour with a play button in the same colour; the
    // partly filled bar uses the accent.
    const QString body =
        QStringLiteral(
            "<section><p class=\"muted\">%1 · 视频教程</p><h1>%2</h1>"
            "<svg width=\"100%\" viewBox=\"0 0 640 300\" role=\"img\" aria-label=\"%2\">"
            "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\"#1d2226\"/>"
            "<stop offset=\"1\" stop-color=\"%3\"/></linearGradient></defs>"
            "<rect width=\"640\" height=\"300\" rx=\"10\" fill=\"url(#g)\"/>"
            "<circle cx=\"320\" cy=\"140\" r=\"44\" fill=\"#ffffff\" fill-opacity=\".85\"/>"
            "<path d=\"M305 115 L305 165 L348 140 Z\" fill=\"%3\"/>"
            "<rect x=\"24\" y=\"262\" width=\"592\" height=\"6\" rx=\"3\" fill=\"#ffffff\" fill-opacity=\".3\"/>"
            "<rect x=\"24\" y=\"262\" width=\"180\" height=\"6\" rx=\"3\" fill=\"%4\"/></svg>"
            "<p class=\"muted\">时长 18:42 · 演示站点不提供视频文件</p>"
            "<h2>本讲内容</h2><ol><li>00:00 课程介绍</li><li>03:15 硬件连接</li><li>08:40 编写代码</li>"
            "<li>14:05 下载与运行</li></ol></section>")
            .arg(esc(product.name), esc(link.title), QLatin1String(product.colour), QLatin1String(kAccent));
    return page(path, QString::fromUtf8(link.title), body);
}

// A cloud-drive share: the file list shows once the extraction code is typed.
QByteArray renderCloud(const Product &product, const Link &link)
{
    const QString path = DemoCatalogue::cloudPage(link);
    // The extraction code is checked in the browser: the file table stays hidden until the typed
    // value, trimmed, equals the link's code exactly, and the message shows the result.
    const QString body =
        QStringLiteral(
            "<section><p class=\"muted\">Astrel 云盘 · 分享的文件</p><h1>%1</h1>"
            "<p>分享者：Astrel 官方 · 有效期：永久</p>"
            "<p>请输入提取码：<input id=\"code\" maxlength=\"4\" autocomplete=\"off\"> "
            "<button onclick=\"check()\">提取文件</button> <span id=\"msg\" class=\"muted\"></span></p>"
            "<table id=\"files\" style=\"display:none\"><tr><th>文件</th><td>大小</td></tr>"
            "<tr><th>%2-资料合集.zip</th><td>1.2 GB</td></tr><tr><th>%2-原理图.pdf</th><td>3.4 MB</td></tr>"
            "<tr><th>开发工具.zip</th><td>356 MB</td></tr></table>"
            "<p class=\"muted\">提取码随链接一起提供，Korvan 的「云盘资料」页会显示它。演示站点不提供文件下载。</p>"
            "</section><script>function check(){var ok=document.getElementById('code').value.trim()==='%3';"
            "document.getElementById('files').style.display=ok?'table':'none';"
            "document.getElementById('msg').textContent=ok?'提取成功':'提取码不正确';}</script>")
            .arg(esc(link.title), QString::fromUtf8(product.slug).toUpper(), QLatin1String(link.code));
    return page(path, QString::fromUtf8(link.title), body);
}

QByteArray homePage()
{
    QString body = QStringLiteral("<div class=\"hero\"><div><h1>Astrel 开发板</h1>"
                                  "<p>从入门核心板到 Linux 主板与无线套件，资料、例程与工具尽在 Korvan 客户端。</p>"
                                  "</div></div>");
    for (const Category &category : DemoCatalogue::categories()) {
        QString cards;
        // One heading and card grid per category. The home page sits at the root, so product paths
        // need no prefix.
        for (const Product &product : category.products)
            cards += QStringLiteral("<a class=\"card\" href=\"%1\"><b>%2</b><span class=\"muted\">%3</span></a>")
                         .arg(DemoCatalogue::productPage(product), esc(product.name), esc(product.tagline));
        body += QStringLiteral("<h2>%1</h2><div class=\"grid\">%2</div>").arg(esc(category.name), cards);
    }
    return page(QStringLiteral("index.html"), QStringLiteral("Astrel 开发板"), body);
}

QByteArray helpPage()
{
    const QString body = QStringLiteral(
        "<section><h1>Korvan 在线帮助</h1>"
        "<p>Korvan 是 Astrel 开发板的资料客户端：浏览产品，查看产品页、文档、视频与云盘链接，"
        "下载配套的 git 资料。</p>"
        "<h2>登录</h2><p>点击标题栏的头像登录 Astrel 论坛账号，也可以用 QQ、GitHub 或微信扫码登录。"
        "下载资料需要先登录；勾选「自动登录」后，下次启动会自动登录。</p>"
        "<h2>浏览产品</h2><p>左侧是产品分类与产品。选中产品后，右侧的标签页依次是产品详情、配套资料、"
        "在线文档、视频教程与云盘资料；没有内容的标签页不显示。</p>"
        "<h2>下载资料</h2><p>在「配套资料」页展开资料组，勾选要下载的资料组或单个资料，点"
        "「下载已勾选资料」。下载列表显示每项资料的日志与进度，窗口底部显示网速。已下载的资料可以在"
        "「显示已下载资料」里打开所在文件夹或清除本地副本。</p>"
        "<h2>搜索</h2><p>在地址栏右侧的搜索框输入名称的一部分并回车，搜索全部资料。</p>"
        "<h2>同步资料清单</h2><p>地址栏的同步按钮从服务器取回最新的产品与资料清单。</p>"
        "<h2>检查更新</h2><p>设置菜单中的「检查更新」查询新版本；点「更新」下载并校验安装包，"
        "客户端随后自动重启完成更新。</p></section>");
    // Served at kHelpPage, the path the header's help link points to.
    return page(QLatin1String(kHelpPage), QStringLiteral("Korvan 在线帮助"), body);
}

QByteArray feedbackPage()
{
    // The avatar shows the first character of the author's name; left(1) takes one UTF-16 unit.
    const auto post = [](const char *who, const char *when, const char *text) {
        return QStringLiteral("<div class=\"post\"><div class=\"avatar\">%1</div><div><b>%2</b> "
                              "<span class=\"muted\">%3</span><p>%4</p></div></div>")
            .arg(QString::fromUtf8(who).left(1).toHtmlEscaped(), esc(who), esc(when), esc(text));
    };
    // The thread is fixed text made of three posts.
    const QString body = QStringLiteral("<section><p class=\"muted\">Astrel 论坛 › 客户端</p>"
                                        "<h1>【反馈】Korvan 客户端问题与建议集中帖</h1>%1%2%3</section>")
                             .arg(post("Astrel 官方", "2024-03-01 10:00",
                                       "大家在使用 Korvan 时遇到的问题和建议请在本帖回复，我们会持续跟进。"),
                                  post("嵌入式小白", "2024-03-02 21:17",
                                       "下载列表能看到每个资料的进度，很方便。希望可以暂停下载。"),
                                  post("Astrel 官方", "2024-03-03 09:30", "感谢建议，已记录到需求列表。"));
    return page(QLatin1String(kFeedbackPage), QStringLiteral("Korvan 客户端反馈"), body);
}

QByteArray clientPage()
{
    const QString body = QStringLiteral(
        "<div class=\"hero\"><div><h1>下载 Korvan 客户端</h1>"
        "<p>Astrel 开发板资料一站获取：产品资料、例程源码、工具软件，一键下载并保持最新。</p></div></div>"
        "<section><h2>版本</h2><p>当前版本 V1.0.2.7，支持 Windows 与 Linux。</p>"
        "<p class=\"muted\">演示站点不提供安装包。</p></section>");
    return page(QLatin1String(kClientPage), QStringLiteral("下载 Korvan 客户端"), body);
}

QByteArray renderProject(const DemoCatalogue::Project &project, const ProjectTree &files)
{
    QString rows;
    // One row per file, in path order because ProjectTree is iterated in key order, with sizes
    // from formatByteSize.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        rows += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>")
                    .arg(it.key().toHtmlEscaped(), formatByteSize(it.value().size()));
    // The same key pages() inserts for this project, so rootOf counts the folders of the project
    // name too.
    const QString path = QLatin1String(kProjectPagesDir) + QLatin1Char('/') + QString::fromUtf8(project.name);
    const QString body = QStringLiteral("<section><p class=\"muted\">Astrel / %1</p><h1>%2</h1><p>%3</p>"
                                        "<h2>文件</h2><table class=\"files\">%4</table><h2>README.md</h2><pre>%5</pre></section>")
                             .arg(esc(project.name), esc(project.title), esc(project.summary), rows,
                                  QString::fromUtf8(files.value(QStringLiteral("README.md"))).toHtmlEscaped());
    return page(path, QString::fromUtf8(project.title), body);
}

} // namespace

QMap<QString, QByteArray> pages(const QMap<QString, ProjectTree> &trees)
{
    // The four fixed pages; their paths are the ones page() links to in every header.
    QMap<QString, QByteArray> site{
        {QStringLiteral("index.html"), homePage()},
        {QLatin1String(kHelpPage), helpPage()},
        {QLatin1String(kFeedbackPage), feedbackPage()},
        {QLatin1String(kClientPage), clientPage()},
    };
    for (const Category &category : DemoCatalogue::categories()) {
        for (const Product &product : category.products) {
            // insert() replaces any earlier page with the same path, so on a clash the page added
            // later wins.
            site.insert(DemoCatalogue::productPage(product), renderProduct(product));
            for (const Link &link : product.docs)
                site.insert(DemoCatalogue::docPage(link), renderDoc(product, link));
            for (const Link &link : product.videos)
                site.insert(DemoCatalogue::videoPage(link), renderVideo(product, link));
            for (const Link &link : product.clouds)
                site.insert(DemoCatalogue::cloudPage(link), renderCloud(product, link));
        }
    }
    // A project missing from trees gets an empty tree from value(), and its page then lists no
    // files and an empty README.
    for (const DemoCatalogue::Project &project : DemoCatalogue::projects())
        site.insert(QLatin1String(kProjectPagesDir) + QLatin1Char('/') + QString::fromUtf8(project.name),
                    renderProject(project, trees.value(QString::fromUtf8(project.name))));
    return site;
}

} // namespace DemoSite
