#pragma once

#include <QByteArray>
#include <QString>

// The file name under which a downloaded update package is stored in the
// installation's temp folder, taken from the reply's Content-Disposition
// value (as UTF-8): the text after the first "filename=" (case-sensitive) to
// the end of the value, reduced to what follows its last "/" or "\".
//
// Refused (an empty result) when the value has no "filename=", or the name
// is empty, "." or "..", holds a control character, or does not end in "zip"
// (case-sensitive). A quoted name therefore ends in a quote and is refused,
// and "../x.zip" gives "x.zip".
QString packageFileName(const QByteArray &contentDisposition);
