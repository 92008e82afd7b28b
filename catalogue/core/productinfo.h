#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>

// One resource group of a product: a named set of repositories that the
// repository tool lists and downloads by its group name.
struct ProductGroup
{
    int index = 0;      // position in the product's "repoGroup" array, skipped elements counted
    QString groupName;  // the row's name
    QString descript;   // drawn beside the name
    QString group;      // the repository tool's group ("-g")
    QString warning;    // kept on the row, not shown
};

// One row of a product's document, video or cloud-link list.
struct ProductLink
{
    QString title;
    QString link; // cloud links: address, "#", extraction code
};

// A product object of a catalogue file, read the forgiving way the catalogue
// is written by hand: a missing key or a value of another JSON type reads as
// an empty string or an empty array, and array elements that are not objects
// or are empty objects give no row. Skipped groups still use up their index,
// because group row ids are made from it.
class ProductInfo
{
public:
    // Anything but an object reads as an empty product.
    static ProductInfo fromJson(const QJsonValue &value);
    // object[key] as a string; empty when missing or not a string.
    static QString stringValue(const QJsonObject &object, const char *key);

    static constexpr char kProductName[] = "productName";
    static constexpr char kProductLink[] = "productLink";
    static constexpr char kRepoGroup[] = "repoGroup";
    static constexpr char kOnlineDoc[] = "onlineDoc";
    static constexpr char kOnlineVideo[] = "onlineViedeo"; // spelled so in the catalogue
    static constexpr char kCloudLink[] = "cloudLink";
    static constexpr char kGroupName[] = "groupName";
    static constexpr char kDescript[] = "descript";
    static constexpr char kGroup[] = "group";
    static constexpr char kWarning[] = "warning";
    static constexpr char kLink[] = "link";
    static constexpr char kLinkName[] = "linkName";
    static constexpr char kVideoName[] = "videoName";
    static constexpr char kCode[] = "code";
    // Joins a cloud link's address and extraction code; the link list splits them again.
    static constexpr char kCloudCodeSeparator = '#';
    // The title of a cloud link whose "linkName" is missing or not a string.
    static constexpr char kDefaultCloudTitle[] = "云盘资料";

    QString productName;
    QString productLink;
    QVector<ProductGroup> groups;
    QVector<ProductLink> documents;
    QVector<ProductLink> videos;
    QVector<ProductLink> cloudLinks;
    // Whether each array has elements at all: a page's tab is shown for a
    // non-empty array even when every element of it was skipped.
    bool hasGroups = false;
    bool hasDocuments = false;
    bool hasVideos = false;
    bool hasCloudLinks = false;
};
