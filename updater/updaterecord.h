#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The update log in temp/.
inline constexpr char kUpdateLogName[] = "update.log";

// The record that one update run appends to temp/update.log, byte for byte:
// "Update app [<program>] at <yyyy-MM-dd hh:mm:ss>size [<n>] " followed by the
// installed paths joined with "\n", all in Latin-1 (other characters become
// "?"), then "\n\r". Readers of older logs rely on this exact form.
QByteArray updateRecord(const QString &programPath, const QDateTime &when, const QStringList &installed);

// The line that says a leftover of a cut-off update was set aside, in the
// records' encoding and with their end: "Set aside [<from>] as [<to>] at
// <yyyy-MM-dd hh:mm:ss>: <why>" and "\n\r".
QByteArray setAsideRecord(const QString &from, const QString &to, const QDateTime &when, const QString &why);

// Appends record to the log at logPath as raw bytes, creating the file (mode
// 0600) when it is missing. Returns false when the log cannot be opened or
// written (its folder is missing, it is a symbolic link, which is never
// followed, or not a regular file); the caller goes on without it.
bool appendUpdateRecord(const QString &logPath, const QByteArray &record);
// The same for the log name in the folder dirFd.
bool appendUpdateRecord(int dirFd, const QString &name, const QByteArray &record);
