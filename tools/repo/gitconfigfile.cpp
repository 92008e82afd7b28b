/*
 * Parses a git configuration file into an ordered list of "section.key" entries and looks values
 * up in it. Reader hands out bytes with the BOM skipped, CR LF folded to LF and one more LF at the
 * end, and parse drives readSectionHeader and readValue over it. A malformed line, a file over 1
 * MiB, or an include or worktree-config key makes reject clear the entries and mark the file
 * unsupported. quotedValue and sectionHeader write text in the escaping the reader accepts.
 */
#include "gitconfigfile.h"

#include <QFile>

namespace {

// Larger files are not configuration the tool wrote or git would make.
constexpr qint64 kMaxFileSize = 1024 * 1024;
constexpr char kUtf8Bom[] = "\xef\xbb\xbf";

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAlpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isKeyChar(int c)
{
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '-';
}

char lower(int c)
{
    return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// The file as git's reader sees it: CR LF is one line end, and the end of
// the file reads as a last line end.
class Reader
{
public:
    explicit Reader(const QByteArray &text)
        : m_text(text)
        , m_at(text.startsWith(kUtf8Bom) ? int(sizeof kUtf8Bom - 1) : 0)
    {
    }

    int next()
    {
        // Past the end, next keeps returning LF and sets the end flag, so every loop sees a final
        // line end and must check atEnd to stop.
        if (m_at >= m_text.size()) {
            m_eof = true;
            return '\n';
        }
        const int c = static_cast<unsigned char>(m_text.at(m_at++));
        if (c == '\r' && m_at < m_text.size() && m_text.at(m_at) == '\n') {
            ++m_at;
            return '\n';
        }
        return c;
    }
    bool atEnd() const { return m_eof; }

private:
    // Only a reference is held: the array passed in must outlive the Reader.
    const QByteArray &m_text;
    int m_at;
    bool m_eof = false;
};

// After "[": the section name, lower case, with "." and a quoted subsection
// as written. False on a malformed header.
bool readSectionHeader(Reader &reader, QByteArray *name)
{
    for (;;) {
        int c = reader.next();
        if (reader.atEnd())
            return false;
        if (c == ']')
            return !name->isEmpty();
        // Example: [Remote "origin"] gives remote.origin; the subsection keeps its case, and a
        // backslash takes the byte after it literally.
        if (isSpace(c)) {
            // [section "subsection"]
            while (isSpace(c)) {
                if (c == '\n')
                    return false;
                c = reader.next();
            }
            if (c != '"' || name->isEmpty())
                return false;
            name->append('.');
            for (;;) {
                c = reader.next();
                if (c == '\n')
                    return false;
                if (c == '"')
                    break;
                if (c == '\\') {
                    c = reader.next();
                    if (c == '\n')
                        return false;
                }
                name->append(char(c));
            }
            return reader.next() == ']';
        }
        if (!isKeyChar(c) && c != '.')
            return false;
        name->append(lower(c));
    }
}

// After "key =": the value up to the end of its (possibly continued) line.
bool readValue(Reader &reader, QByteArray *value)
{
    bool quoted = false;
    bool comment = false;
    // spaces counts unquoted whitespace after some value text and is written out only when another
    // value byte follows, so leading and trailing spaces drop. Example: "a  b  " gives "a  b".
    int spaces = 0;
    for (;;) {
        int c = reader.next();
        // A quote still open at the line end makes the value malformed.
        if (c == '\n')
            return !quoted;
        if (comment)
            continue;
        if (isSpace(c) && !quoted) {
            if (!value->isEmpty())
                ++spaces; // kept only when more of the value follows
            continue;
        }
        if (!quoted && (c == ';' || c == '#')) {
            comment = true;
            continue;
        }
        value->append(spaces, ' ');
        spaces = 0;
        if (c == '\\') {
            switch (c = reader.next()) {
            case '\n':
                continue; // a continued line
            case 't':
                c = '\t';
                break;
            case 'b':
                c = '\b';
                break;
            case 'n':
                c = '\n';
                break;
            case '\\':
            case '"':
                break;
            default:
                return false;
            }
            value->append(char(c));
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        value->append(char(c));
    }
}

// "section.subsection.key" with section and key in lower case.
QString canonicalName(const QString &name)
{
    // Example: Remote.Origin.URL becomes remote.Origin.url; with a single dot, both parts are
    // lowercased.
    const int firstDot = name.indexOf(QLatin1Char('.'));
    const int lastDot = name.lastIndexOf(QLatin1Char('.'));
    if (firstDot < 0)
        return name.toLower();
    return name.left(firstDot).toLower() + name.mid(firstDot, lastDot - firstDot) + name.mid(lastDot).toLower();
}

// Entry names already have section and key in lower case, so an includeIf section is matched as
// "includeif.".
bool isInclude(const QString &name)
{
    return name == QLatin1String("include.path")
        || (name.startsWith(QLatin1String("includeif.")) && name.endsWith(QLatin1String(".path")));
}

} // namespace

bool GitConfigFile::reject()
{
    // Clearing the entries means value() finds nothing after a failed load or parse.
    m_entries.clear();
    m_supported = false;
    return false;
}

bool GitConfigFile::load(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return reject();
    return parse(file.readAll());
}

bool GitConfigFile::parse(const QByteArray &text)
{
    m_entries.clear();
    m_supported = true;
    Reader reader(text);
    QByteArray section;
    bool comment = false;
    for (;;) {
        const int c = reader.next();
        // A line end closes a comment; the reader's final LF ends the parse with success.
        if (c == '\n') {
            if (reader.atEnd())
                return true;
            comment = false;
            continue;
        }
        if (comment || isSpace(c))
            continue;
        if (c == '#' || c == ';') {
            comment = true;
            continue;
        }
        if (c == '[') {
            section.clear();
            if (!readSectionHeader(reader, &section))
                return reject();
            continue;
        }
        // A key must start with a letter and follow some section header.
        if (!isAlpha(c) || section.isEmpty())
            return reject();

        QByteArray key(1, lower(c));
        int k = reader.next();
        while (!reader.atEnd() && isKeyChar(k)) {
            key.append(lower(k));
            k = reader.next();
        }
        while (k == ' ' || k == '\t')
            k = reader.next();
        Entry entry;
        entry.name = QString::fromUtf8(section + '.' + key);
        // A key without "=" is a bare entry: hasValue stays false and value() returns a null
        // string for it.
        if (k == '\n') {
            entry.hasValue = false;
        } else {
            QByteArray value;
            if (k != '=' || !readValue(reader, &value))
                return reject();
            entry.value = QString::fromUtf8(value);
        }
        // Include paths and extensions.worktreeConfig make the settings depend on other files, so
        // the whole file is rejected.
        if (isInclude(entry.name) || entry.name == QLatin1String("extensions.worktreeconfig"))
            return reject(); // values would come from other files
        m_entries << entry;
        if (reader.atEnd())
            return true;
    }
}

QString GitConfigFile::value(const QString &name) const
{
    const QString wanted = canonicalName(name);
    // Searches from the last entry, so a key set twice yields its later value; a missing name and
    // a bare key both give a null QString.
    for (auto entry = m_entries.crbegin(); entry != m_entries.crend(); ++entry) {
        if (entry->name == wanted)
            return entry->hasValue ? entry->value : QString();
    }
    return QString();
}

QByteArray GitConfigFile::quotedValue(const QString &value)
{
    // Quotes the value and uses the same escapes readValue decodes; other bytes pass unchanged.
    QByteArray result("\"");
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\b':
            result += "\\b";
            break;
        default:
            result += c;
        }
    }
    return result + '"';
}

QByteArray GitConfigFile::sectionHeader(const QString &section, const QString &subsection)
{
    QByteArray result = '[' + section.toUtf8();
    // A null subsection means none, while an empty one writes [section ""]. Only backslash and
    // quote are escaped, as readSectionHeader takes the byte after a backslash literally.
    if (!subsection.isNull()) {
        result += " \"";
        for (const char c : subsection.toUtf8()) {
            if (c == '\\' || c == '"')
                result += '\\';
            result += c;
        }
        result += '"';
    }
    return result + ']';
}
