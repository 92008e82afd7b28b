#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One git configuration file, read the way git reads it (sections with and
// without quoted subsections, the old "[section.sub]" form, comments,
// quoting and escapes, continued lines, CR LF), so the tool can take the few
// values it needs from its own repositories without starting git.
//
// Deliberately partial: a file that includes others or that git would
// reject is not "supported", and the caller then asks git itself. Values set
// outside the file (the user's or the system's configuration) are not seen
// either: a caller that finds no value here asks git too.
class GitConfigFile
{
public:
    struct Entry
    {
        // "section.subsection.key": section and key in lower case, a quoted
        // subsection as written (an old-style one in lower case, as git has it).
        QString name;
        QString value;
        bool hasValue = true; // false for a bare "key" line (a boolean true)
    };

    // False when the file cannot be read or is not supported.
    bool load(const QString &filePath);
    bool parse(const QByteArray &text);
    bool isSupported() const { return m_supported; }

    // The last value of name (any case in section and key), as `git config
    // --file FILE --get name` prints it; a null string when the file does not
    // set it or sets it without a value.
    QString value(const QString &name) const;

    const QVector<Entry> &entries() const { return m_entries; }

    // A value written so that git reads back exactly value (quoted, with
    // "\\", "\"" and control characters escaped); value holds no NUL.
    static QByteArray quotedValue(const QString &value);
    // "[section \"subsection\"]" with the subsection escaped.
    static QByteArray sectionHeader(const QString &section, const QString &subsection = QString());

private:
    bool reject();

    QVector<Entry> m_entries;
    bool m_supported = false;
};
