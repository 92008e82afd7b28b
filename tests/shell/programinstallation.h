#pragma once

#include "testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// An installation of the real program (the executable at program) under
// root, for tests that start it as a user would: root/workspace/Korvan/ with
// config.ini (no automatic sign-in, no manifest sync) and a catalogue of one
// category, "开发板", of one product, kProgramBoardName, whose details page is
// page. With groups, the groups tab is what the window shows first, without
// them the details tab. Returns the installation's folder ("/" at the end),
// empty when something could not be written.
inline const QString kProgramBoardName = QStringLiteral("开发板 A");

inline QString writeProgramInstallation(const QString &root, const QString &program, const QUrl &page, bool withGroups)
{
    QJsonObject product{
        {QStringLiteral("productName"), kProgramBoardName},
        {QStringLiteral("productLink"), page.toString()},
    };
    if (withGroups) {
        product.insert(QStringLiteral("repoGroup"),
                       QJsonArray{QJsonObject{{QStringLiteral("groupName"), QStringLiteral("资料")},
                                              {QStringLiteral("descript"), QStringLiteral("文档与例程")},
                                              {QStringLiteral("group"), QStringLiteral("board-a")}}});
    }
    const QString dir = root + QStringLiteral("/workspace/Korvan/");
    const bool written =
        writeTestFile(root + QStringLiteral("/workspace/.repo/manifests/sys_groups/01.json"),
                      QJsonDocument(QJsonObject{{QStringLiteral("开发板"), QJsonArray{product}}}).toJson())
        && writeTestFile(dir + QStringLiteral("config.ini"), "[Setting]\nAutoLogin=false\nUpdateManifest=false\n")
        && QFile::copy(program, dir + QStringLiteral("Korvan"));
    return written ? dir : QString();
}

// Lays the engine module (the file at module) beside the program in the
// installation dir, as the installation does.
inline bool addEngineModule(const QString &dir, const QString &module)
{
    return QFile::copy(module, dir + QStringLiteral("libkorvan_webengine.so"));
}
