#pragma once

#include <QString>
#include <QUrl>

// Addresses that the program hands to the desktop's web browser: only http and
// https with a host, never a local file, a mail or a program's own scheme.
bool isWebUrl(const QUrl &url);

// The address in text, read tolerantly; an invalid QUrl when it is no web
// address by isWebUrl().
QUrl webUrlFrom(const QString &text);
