#include "manifestxmlreader.h"

#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <cstring>

namespace {

constexpr char kUtf8Bom[] = "\xef\xbb\xbf";
// Attributes of a <project> that declares everything.
constexpr int kUsualAttributes = 6;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Code points the plain form takes: what XML allows, less the C0 and C1
// controls (but tab and line ends), DEL and the noncharacters, which are
// left to the full reader.
bool isPlainCodePoint(uint c)
{
    if (c < 0x80)
        return c >= 0x20 ? c != 0x7f : (c == '\t' || c == '\n' || c == '\r');
    return c >= 0xa0 && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff) && (c < 0xfdd0 || c > 0xfdef)
        && (c & 0xfffe) != 0xfffe;
}

// The length of the UTF-8 sequence at s (its first byte >= 0x80) when it is
// well-formed and its code point a plain one; 0 otherwise.
int plainSequenceLength(const uchar *s, const uchar *end)
{
    int length;
    uint c;
    if (s[0] >= 0xc2 && s[0] <= 0xdf) {
        length = 2;
        c = s[0] & 0x1f;
    } else if (s[0] >= 0xe0 && s[0] <= 0xef) {
        length = 3;
        c = s[0] & 0x0f;
    } else if (s[0] >= 0xf0 && s[0] <= 0xf4) {
        length = 4;
        c = s[0] & 0x07;
    } else {
        return 0;
    }
    if (end - s < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xc0) != 0x80)
            return 0;
        c = (c << 6) | (s[i] & 0x3f);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000))
        return 0; // overlong
    return isPlainCodePoint(c) ? length : 0;
}

void appendUtf8(QByteArray *bytes, uint c)
{
    if (c < 0x80) {
        bytes->append(char(c));
    } else if (c < 0x800) {
        bytes->append(char(0xc0 | (c >> 6))).append(char(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        bytes->append(char(0xe0 | (c >> 12))).append(char(0x80 | ((c >> 6) & 0x3f))).append(char(0x80 | (c & 0x3f)));
    } else {
        bytes->append(char(0xf0 | (c >> 18)))
            .append(char(0x80 | ((c >> 12) & 0x3f)))
            .append(char(0x80 | ((c >> 6) & 0x3f)))
            .append(char(0x80 | (c & 0x3f)));
    }
}

struct Name
{
    const char *data = nullptr;
    int size = 0;

    bool operator==(const Name &other) const { return size == other.size && std::memcmp(data, other.data, size) == 0; }

    // The names every manifest repeats thousands of times share one string.
    QString toString() const
    {
        static const QString common[] = {QStringLiteral("project"), QStringLiteral("name"), QStringLiteral("path"),
                                         QStringLiteral("groups"),  QStringLiteral("remote"), QStringLiteral("revision"),
                                         QStringLiteral("fetch")};
        for (const QString &name : common) {
            if (name.size() == size && QLatin1String(data, size) == name)
                return name;
        }
        return QString::fromLatin1(data, size);
    }
};

// The strict scanner of the plain form. Every method returns false when the
// text is not in that form (which includes every fault); nothing is decoded
// that is not wanted.
class PlainScanner
{
public:
    explicit PlainScanner(const QByteArray &data)
        : m_at(data.constData())
        , m_end(data.constData() + data.size())
    {
    }

    // False with *stopped unset when the text is not in the plain form.
    bool scan(const ManifestXmlReader::Visitor &visit, bool *stopped)
    {
        *stopped = false;
        ManifestElement element;
        if (startsWith(kUtf8Bom))
            m_at += sizeof kUtf8Bom - 1;
        if (startsWith("<?xml") && m_end - m_at > 5 && isBlank(m_at[5]) && !declaration())
            return false;
        while (skipBlanks(), startsWith("<!--")) {
            if (!comment())
                return false;
        }
        Name rootName;
        bool empty = false;
        if (!startsWith("<") || !startTag(&element, &rootName, &empty))
            return false;
        if (!visit(element, true)) {
            *stopped = true;
            return false;
        }
        if (empty)
            return plainRemainder();

        std::vector<Name> open{rootName};
        while (true) {
            if (!text())
                return false;
            if (startsWith("</")) {
                m_at += 2;
                Name name;
                if (!readName(&name) || !(name == open.back()))
                    return false;
                skipBlanks();
                if (!consume('>'))
                    return false;
                open.pop_back();
                if (open.empty())
                    return plainRemainder();
            } else if (startsWith("<!--")) {
                if (!comment())
                    return false;
            } else {
                const bool child = open.size() == 1;
                Name name;
                if (!startTag(child ? &element : nullptr, &name, &empty))
                    return false;
                if (child && !visit(element, false)) {
                    *stopped = true;
                    return false;
                }
                if (!empty)
                    open.push_back(name);
            }
        }
    }

private:
    bool startsWith(const char *prefix) const
    {
        const size_t length = std::strlen(prefix);
        return size_t(m_end - m_at) >= length && std::memcmp(m_at, prefix, length) == 0;
    }

    bool consume(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool skipBlanks()
    {
        const char *start = m_at;
        while (m_at != m_end && isBlank(*m_at))
            ++m_at;
        return m_at != start;
    }

    bool readName(Name *name)
    {
        if (m_at == m_end || !isNameStart(*m_at))
            return false;
        name->data = m_at;
        while (++m_at != m_end && isNameChar(*m_at)) {
        }
        name->size = int(m_at - name->data);
        return true;
    }

    // At "<?xml ": version 1.0, UTF-8 if an encoding is named, standalone
    // yes or no.
    bool declaration()
    {
        m_at += 5;
        enum class Part { Absent, Read, Malformed };
        const auto pseudoAttribute = [this](const char *name, QByteArray *value) {
            const char *start = m_at;
            if (!skipBlanks() || !startsWith(name)) {
                m_at = start;
                return Part::Absent;
            }
            m_at += std::strlen(name);
            skipBlanks();
            if (!consume('='))
                return Part::Malformed;
            skipBlanks();
            if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
                return Part::Malformed;
            const char quote = *m_at++;
            const char *valueStart = m_at;
            while (m_at != m_end && *m_at != quote && uchar(*m_at) < 0x80 && *m_at >= 0x20)
                ++m_at;
            *value = QByteArray(valueStart, int(m_at - valueStart));
            return consume(quote) ? Part::Read : Part::Malformed;
        };
        QByteArray value;
        if (pseudoAttribute("version", &value) != Part::Read || value != "1.0")
            return false;
        switch (pseudoAttribute("encoding", &value)) {
        case Part::Malformed:
            return false;
        case Part::Read:
            if (value.compare("utf-8", Qt::CaseInsensitive) != 0)
                return false;
            break;
        case Part::Absent:
            break;
        }
        switch (pseudoAttribute("standalone", &value)) {
        case Part::Malformed:
            return false;
        case Part::Read:
            if (value != "yes" && value != "no")
                return false;
            break;
        case Part::Absent:
            break;
        }
        skipBlanks();
        if (!startsWith("?>"))
            return false;
        m_at += 2;
        return true;
    }

    // At "<!--": to the end of the comment.
    bool comment()
    {
        m_at += 4;
        while (m_at != m_end) {
            if (startsWith("--")) {
                m_at += 2;
                return consume('>');
            }
            if (!plainCharacter())
                return false;
        }
        return false;
    }

    // What follows the root is not parsed, but the full reader decodes the
    // whole text before it parses anything: it must be sound too.
    bool plainRemainder()
    {
        while (m_at != m_end) {
            if (!plainCharacter())
                return false;
        }
        return true;
    }

    // Steps over one character of text, a comment or an attribute value.
    bool plainCharacter()
    {
        const uchar c = uchar(*m_at);
        if (c < 0x80) {
            if (!isPlainCodePoint(c))
                return false;
            ++m_at;
            return true;
        }
        const int length = plainSequenceLength(reinterpret_cast<const uchar *>(m_at),
                                               reinterpret_cast<const uchar *>(m_end));
        m_at += length;
        return length > 0;
    }

    // At "&": a predefined or numeric character reference, appended to
    // *value when value is given.
    bool reference(QByteArray *value)
    {
        static const std::pair<const char *, char> predefined[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto &[text, c] : predefined) {
            if (startsWith(text)) {
                m_at += std::strlen(text);
                if (value)
                    value->append(c);
                return true;
            }
        }
        if (!startsWith("&#"))
            return false;
        m_at += 2;
        const bool hex = consume('x');
        uint code = 0;
        const char *digits = m_at;
        for (; m_at != m_end && *m_at != ';'; ++m_at) {
            const char c = *m_at;
            const int digit = c >= '0' && c <= '9'           ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0 || m_at - digits >= 8)
                return false;
            code = code * (hex ? 16 : 10) + uint(digit);
        }
        if (m_at == digits || !consume(';') || !isPlainCodePoint(code))
            return false;
        if (value)
            appendUtf8(value, code);
        return true;
    }

    // Character data up to the next "<".
    bool text()
    {
        while (m_at != m_end && *m_at != '<') {
            if (*m_at == '&') {
                if (!reference(nullptr))
                    return false;
            } else if (*m_at == ']' && startsWith("]]>")) {
                return false;
            } else if (!plainCharacter()) {
                return false;
            }
        }
        return m_at != m_end;
    }

    // At an opening quote. Blanks become spaces, as XML has it for attribute
    // values; value is decoded only when given.
    bool attributeValue(QString *value)
    {
        const char quote = *m_at++;
        const char *start = m_at;
        bool plain = true; // nothing to replace: decoded straight from the text
        while (m_at != m_end && *m_at != quote) {
            const char c = *m_at;
            if (c == '<')
                return false;
            if (c == '&') {
                plain = false;
                if (!reference(nullptr))
                    return false;
            } else if (c == '\t' || c == '\n' || c == '\r') {
                plain = false;
                ++m_at;
            } else if (!plainCharacter()) {
                return false;
            }
        }
        if (m_at == m_end)
            return false;
        const char *stop = m_at++;
        if (!value)
            return true;
        if (plain) {
            *value = QString::fromUtf8(start, int(stop - start));
            return true;
        }
        // Checked above: a second pass decodes.
        QByteArray bytes;
        bytes.reserve(int(stop - start));
        for (m_at = start; m_at != stop;) {
            if (*m_at == '&') {
                reference(&bytes);
            } else if (startsWith("\r\n")) {
                bytes.append(' '); // one line end
                m_at += 2;
            } else {
                bytes.append(isBlank(*m_at) ? ' ' : *m_at);
                ++m_at;
            }
        }
        ++m_at;
        *value = QString::fromUtf8(bytes);
        return true;
    }

    // At "<" of a start tag. Attributes go to *element when it is given.
    bool startTag(ManifestElement *element, Name *name, bool *empty)
    {
        ++m_at;
        if (!readName(name))
            return false;
        if (element) {
            element->name = name->toString();
            element->attributes.clear(); // keeps its room for the next element
            element->attributes.reserve(kUsualAttributes);
        }
        QVarLengthArray<Name, kUsualAttributes> seen;
        while (true) {
            const bool blank = skipBlanks();
            if (consume('>')) {
                *empty = false;
                return true;
            }
            if (startsWith("/>")) {
                m_at += 2;
                *empty = true;
                return true;
            }
            Name attribute;
            // Names starting "xml" are reserved (namespace declarations among them).
            if (!blank || !readName(&attribute) || (attribute.size >= 3 && qstrnicmp(attribute.data, "xml", 3) == 0))
                return false;
            for (const Name &other : seen) {
                if (other == attribute)
                    return false;
            }
            seen.append(attribute);
            skipBlanks();
            if (!consume('='))
                return false;
            skipBlanks();
            if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
                return false;
            if (!element) {
                if (!attributeValue(nullptr))
                    return false;
                continue;
            }
            element->attributes.emplace_back(attribute.toString(), QString());
            if (!attributeValue(&element->attributes.back().second))
                return false;
        }
    }

    const char *m_at;
    const char *m_end;
};

} // namespace

QString ManifestElement::attribute(const char *attributeName) const
{
    for (const auto &[key, value] : attributes) {
        if (key == QLatin1String(attributeName))
            return value.trimmed();
    }
    return QString();
}

ManifestXmlReader::Scan ManifestXmlReader::scanPlainForm(const QByteArray &data, const Visitor &visit)
{
    bool stopped = false;
    if (PlainScanner(data).scan(visit, &stopped))
        return Scan::Complete;
    return stopped ? Scan::Stopped : Scan::NotPlain;
}

bool ManifestXmlReader::readWithQt(const QByteArray &data, const Visitor &visit)
{
    m_error.clear();
    QXmlStreamReader xml(data);
    bool sawRoot = false;
    while (xml.readNextStartElement()) {
        ManifestElement element;
        element.name = xml.name().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        element.attributes.reserve(attributes.size());
        for (const QXmlStreamAttribute &attribute : attributes)
            element.attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
        if (!visit(element, !sawRoot))
            return false;
        if (!sawRoot) {
            sawRoot = true;
            continue; // descend into the root
        }
        xml.skipCurrentElement();
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

bool ManifestXmlReader::read(const QByteArray &data, const Visitor &visit, const std::function<void()> &restart)
{
    m_error.clear();
    switch (scanPlainForm(data, visit)) {
    case Scan::Complete:
        return true;
    case Scan::Stopped:
        // Up to here the text was plain, so the full reader would have
        // given visit the same elements.
        return false;
    case Scan::NotPlain:
        break;
    }
    restart();
    return readWithQt(data, visit);
}
