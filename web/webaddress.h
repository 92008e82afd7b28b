#pragma once

#include <QString>
#include <QUrl>

// The addresses the program shows: only http and https, whether in its own
// browser pages or in the desktop's browser. Links come from the catalogue
// and other outside sources; a javascript: address would run in whatever
// page the shared browser shows (with that site's sign-in), and the desktop
// hands file: or custom schemes to whatever program claims them.

// The address as the program reads every link it is given (tolerant parsing).
QUrl parseWebAddress(const QString &text);

// A valid http or https address with a host.
bool isWebAddress(const QUrl &url);
