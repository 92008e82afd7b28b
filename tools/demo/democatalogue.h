#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

// The boards of the local demo: four categories of products, each product
// with its details page, resource groups, documents, videos and cloud links,
// and the projects the groups hold. Plain data; DemoSite turns it into pages,
// DemoProjectFiles into source trees, catalogueFiles() into sys_groups.
namespace DemoCatalogue {

struct Spec
{
    const char *label;
    const char *value;
};

struct Group
{
    const char *groupName;
    const char *descript;
    const char *group;   // the repository tool's group name
    const char *warning; // empty for most
};

// A document, video or cloud-drive page of the demo site. slug names the
// page; code is the extraction code of a cloud link (empty otherwise).
struct Link
{
    const char *title;
    const char *slug;
    const char *code;
};

struct Product
{
    const char *slug;    // page name on the site, and the key of the board picture
    const char *name;    // productName, as the tree shows it
    const char *tagline;
    const char *colour;  // board colour of the picture, "#rrggbb"
    const char *chip;    // text on the main chip of the picture
    QVector<Spec> specs;
    QVector<const char *> features;
    QVector<Group> groups;
    QVector<Link> docs;
    QVector<Link> videos;
    QVector<Link> clouds;
};

struct Category
{
    const char *fileName; // in sys_groups
    const char *name;
    QVector<Product> products;
};

enum class ProjectKind { Docs, Examples, Library, Image, Tool };

struct Project
{
    const char *name;   // repository name
    const char *path;   // checkout path in the workspace
    const char *groups; // comma-separated group names
    ProjectKind kind;
    int blobMiB;        // size of the incompressible payload (images, firmware); 0: none
    const char *title;
    const char *summary;
};

const QVector<Category> &categories();
const QVector<Project> &projects();

// Site paths of the pages, relative to the site root (no leading "/").
QString productPage(const Product &product);
QString docPage(const Link &link);
QString videoPage(const Link &link);
QString cloudPage(const Link &link);

// sys_groups file name -> JSON text, with every link under siteBase
// ("https://127.0.0.1:PORT", no trailing "/").
QMap<QString, QByteArray> catalogueFiles(const QString &siteBase);

} // namespace DemoCatalogue
