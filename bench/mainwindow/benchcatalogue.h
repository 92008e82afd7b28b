/*
 * Writes a benchmark catalogue as one JSON file per index, each holding one object that maps a
 * category name to an array of product objects. A shared lambda builds each product's two resource
 * groups, and the other fields are single-entry arrays. The function returns false at the first
 * directory or file that cannot be made, and files already written stay in place.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Writes a catalogue of files x products into dir (created when missing),
// each product shaped like a real one: link, two resource groups, a
// document, a video and a cloud link.
inline bool writeBenchCatalogue(const QString &dir, int files, int products)
{
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir))
        return false;
    // With files of zero, only the directory is made and the result is true.
    for (int f = 0; f < files; ++f) {
        QJsonArray array;
        for (int p = 0; p < products; ++p) {
            const QString name = QStringLiteral("开发板 %1-%2").arg(f).arg(p);
            // The group id joins the file, product and group indexes, so "board-2-5-1" is unique
            // across the whole catalogue.
            const auto group = [&](int g) {
                return QJsonObject{{QStringLiteral("groupName"), QStringLiteral("%1 资料 %2").arg(name).arg(g)},
                                   {QStringLiteral("descript"), QStringLiteral("文档与例程")},
                                   {QStringLiteral("group"), QStringLiteral("board-%1-%2-%3").arg(f).arg(p).arg(g)}};
            };
            array.append(QJsonObject{
                {QStringLiteral("productName"), name},
                {QStringLiteral("productLink"), QStringLiteral("http://127.0.0.1:9/product/%1/%2").arg(f).arg(p)},
                {QStringLiteral("repoGroup"), QJsonArray{group(1), group(2)}},
                {QStringLiteral("onlineDoc"),
                 QJsonArray{QJsonObject{{QStringLiteral("linkName"), QStringLiteral("手册")},
                                        {QStringLiteral("link"), QStringLiteral("http://127.0.0.1:9/doc/%1").arg(p)}}}},
                {QStringLiteral("onlineViedeo"),
                 QJsonArray{QJsonObject{{QStringLiteral("videoName"), QStringLiteral("入门")},
                                        {QStringLiteral("link"), QStringLiteral("http://127.0.0.1:9/video/%1").arg(p)}}}},
                {QStringLiteral("cloudLink"),
                 QJsonArray{QJsonObject{{QStringLiteral("link"), QStringLiteral("http://127.0.0.1:9/pan/%1").arg(p)},
                                        {QStringLiteral("code"), QStringLiteral("ab12")}}}},
            });
        }
        // The index is zero-padded to three digits, so f = 7 names "007.json".
        QFile file(QStringLiteral("%1/%2.json").arg(dir).arg(f, 3, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("类别 %1").arg(f), array}}).toJson());
    }
    return true;
}
