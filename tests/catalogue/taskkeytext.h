#pragma once

#include "downloadtask.h"

#include <QString>

// Task ids in test tables: a plain id as its number, an ended task's key as
// "E" and the id it had before it ended ("E1").
inline QString taskKeyText(int key)
{
    return DownloadTaskId::isFinished(key) ? QStringLiteral("E%1").arg(DownloadTaskId::plain(key))
                                           : QString::number(key);
}

inline int taskKeyFromText(const QString &text)
{
    return text.startsWith(QLatin1Char('E')) ? DownloadTaskId::finished(text.mid(1).toInt()) : text.toInt();
}
