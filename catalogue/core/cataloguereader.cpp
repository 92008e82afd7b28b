#include "cataloguereader.h"

#include "nofollowfile.h"
#include "treeitemid.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace CatalogueReader {

QStringList entries(const QString &dirPath)
{
    const QDir dir(dirPath);
    QStringList paths;
    const QStringList names = dir.entryList({QLatin1String(kNameFilter)},
                                            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    paths.reserve(names.size());
    for (const QString &name : names)
        paths << dir.absoluteFilePath(name);
    return paths;
}

namespace {

// Why the file at filePath cannot be read as a catalogue file; empty when
// *text holds it.
QString unreadable(const QString &filePath, QByteArray *text)
{
    QString error;
    switch (NoFollowFile::readRegular(filePath, kMaxFileBytes, text, &error)) {
    case NoFollowFile::Read::Ok:
        return QString();
    case NoFollowFile::Read::Failed:
        return QStringLiteral("cannot be read (%1)").arg(error);
    case NoFollowFile::Read::Directory:
        return QStringLiteral("cannot be read (a directory)");
    case NoFollowFile::Read::Link:
        return QStringLiteral("is a link, which is not followed");
    case NoFollowFile::Read::NotRegular:
        return QStringLiteral("is not a regular file");
    case NoFollowFile::Read::TooLarge:
        return QStringLiteral("is larger than %1 MiB").arg(kMaxFileBytes / (1024 * 1024));
    }
    return QStringLiteral("cannot be read");
}

// Why a file gives no category; empty when it gives one.
QString refusal(const QString &filePath, QString *name, QJsonArray *products)
{
    QByteArray text;
    const QString why = unreadable(filePath, &text);
    if (!why.isEmpty())
        return why;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("is not valid JSON (%1 at byte %2 of %3; cut short?)")
            .arg(error.errorString())
            .arg(error.offset)
            .arg(text.size());
    if (!document.isObject())
        return QStringLiteral("has no object at its root");
    const QJsonObject root = document.object();
    const QStringList keys = root.keys();
    if (keys.isEmpty())
        return QStringLiteral("names no category (an empty object)");
    // The category is the smallest key; a file written with several keys
    // names its category by the one that sorts first, whatever the text order.
    const QString first = *std::min_element(keys.cbegin(), keys.cend());
    if (first.isEmpty())
        return QStringLiteral("names its category with an empty key");
    *name = first;
    *products = root.value(first).toArray();
    return QString();
}

} // namespace

bool readCategory(const QString &filePath, QString *name, QJsonArray *products)
{
    const QString why = refusal(filePath, name, products);
    if (why.isEmpty())
        return true;
    // Skipped without a word to the user; the log tells which file and why.
    qDebug().noquote() << QStringLiteral("catalogue: skipped %1: it %2").arg(filePath, why);
    return false;
}

QVector<CatalogueCategory> readAll(const QString &dirPath)
{
    QVector<CatalogueCategory> categories;
    const QStringList paths = entries(dirPath);
    for (int position = 0; position < paths.size(); ++position) {
        const int id = TreeItemId::topLevel(position + 1);
        if (id == TreeItemId::kNone)
            break;
        CatalogueCategory category;
        category.id = id;
        if (readCategory(paths.at(position), &category.name, &category.products))
            categories.append(category);
    }
    return categories;
}

} // namespace CatalogueReader
