#include "manifestxmlreader.h"

#include <QXmlStreamReader>

#include <array>
#include <cstring>

namespace {

constexpr char kUtf8Bom[] = "\xef\xbb\xbf";

// Bytes an attribute value holds as they stand: printable ASCII but the
// quotes, "<" and "&".
constexpr std::array<bool, 256> kLiteralAscii = [] {
    std::array<bool, 256> literal{};
    for (int c = 0x20; c < 0x7f; ++c)
        literal[size_t(c)] = c != '<' && c != '&' && c != '"' && c != '\'';
    return literal;
}();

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

// UTF-8 text of a value. QString::fromUtf8 drops a byte order mark at the
// start as if the value were a file; inside a document U+FEFF is a character
// like any other, and the full reader keeps it.
QString utf8Value(const char *data, int size)
{
    constexpr int markSize = int(sizeof kUtf8Bom) - 1;
    int marks = 0;
    while (size - marks * markSize >= markSize && std::memcmp(data + marks * markSize, kUtf8Bom, markSize) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(data, size);
    return QString(marks, QChar(0xfeff)) + QString::fromUtf8(data + marks * markSize, size - marks * markSize);
}

// The names every manifest repeats thousands of times share one string.
QString sharedName(QLatin1String name)
{
    static const QString common[] = {QStringLiteral("project"), QStringLiteral("name"), QStringLiteral("path"),
                                     QStringLiteral("groups"),  QStringLiteral("remote"), QStringLiteral("revision"),
                                     QStringLiteral("fetch")};
    for (const QString &shared : common) {
        if (shared.size() == name.size() && name == shared)
            return shared;
    }
    return QString(name);
}

// The strict scanner of the plain form. Every method returns false when the
// text is not in that form (which includes every fault); nothing is decoded
// that is not wanted.
class PlainScanner
{
public:
    PlainScanner(const char *begin, const char *end)
        : m_at(begin)
        , m_end(end)
    {
    }

    // False with *stopped unset when the text is not in the plain form.
    bool scan(const ManifestXmlReader::ViewVisitor &visit, bool *stopped)
    {
        *stopped = false;
        if (startsWith(kUtf8Bom))
            m_at += sizeof kUtf8Bom - 1;
        if (startsWith("<?xml") && m_end - m_at > 5 && isBlank(m_at[5]) && !declaration())
            return false;
        while (skipBlanks(), startsWith("<!--")) {
            if (!comment())
                return false;
        }
        bool empty = false;
        if (!startsWith("<") || !startTag(&m_child, &empty))
            return false;
        if (!visit(m_child, 0)) {
            *stopped = true;
            return false;
        }
        if (empty)
            return plainRemainder();

        std::vector<QLatin1String> open{m_child.name};
        while (true) {
            if (!text())
                return false;
            if (startsWith("</")) {
                m_at += 2;
                QLatin1String name;
                if (!readName(&name) || name != open.back())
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
                const int depth = int(open.size());
                ManifestElementView *element = depth == 1 ? &m_child : &m_nested;
                if (!startTag(element, &empty))
                    return false;
                if (depth <= ManifestXmlReader::kDeepestVisited && !visit(*element, depth)) {
                    *stopped = true;
                    return false;
                }
                if (!empty)
                    open.push_back(element->name);
            }
        }
    }

    // Over an attribute value the scanner has accepted: references replaced,
    // blanks as spaces.
    QByteArray decodedValue()
    {
        QByteArray bytes;
        bytes.reserve(int(m_end - m_at));
        while (m_at != m_end) {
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
        return bytes;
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

    bool readName(QLatin1String *name)
    {
        if (m_at == m_end || !isNameStart(*m_at))
            return false;
        const char *start = m_at;
        while (++m_at != m_end && isNameChar(*m_at)) {
        }
        *name = QLatin1String(start, int(m_at - start));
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

    // At an opening quote: the value is checked and located, not decoded.
    bool attributeValue(ManifestElementView::Attribute *attribute)
    {
        const char quote = *m_at++;
        const char *start = m_at;
        bool literal = true;
        bool ascii = true;
        while (true) {
            // Printable ASCII, by far the most of any manifest, a byte at a look.
            while (m_at != m_end && kLiteralAscii[uchar(*m_at)])
                ++m_at;
            if (m_at == m_end || *m_at == quote)
                break;
            const char c = *m_at;
            ascii = ascii && uchar(c) < 0x80;
            if (c == '<')
                return false;
            if (c == '&') {
                literal = false;
                if (!reference(nullptr))
                    return false;
            } else if (c == '\t' || c == '\n' || c == '\r') {
                literal = false; // blanks become spaces, as XML has it for attribute values
                ++m_at;
            } else if (!plainCharacter()) {
                return false;
            }
        }
        if (m_at == m_end)
            return false;
        attribute->data = start;
        attribute->size = int(m_at - start);
        attribute->literal = literal;
        attribute->ascii = ascii;
        ++m_at;
        return true;
    }

    // At "<" of a start tag.
    bool startTag(ManifestElementView *element, bool *empty)
    {
        ++m_at;
        if (!readName(&element->name))
            return false;
        element->attributes.clear(); // keeps its room for the next element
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
            ManifestElementView::Attribute attribute;
            // Names starting "xml" are reserved (namespace declarations among them).
            if (!blank || !readName(&attribute.name)
                || (attribute.name.size() >= 3 && qstrnicmp(attribute.name.data(), "xml", 3) == 0))
                return false;
            for (const ManifestElementView::Attribute &other : qAsConst(element->attributes)) {
                if (other.name == attribute.name)
                    return false;
            }
            skipBlanks();
            if (!consume('='))
                return false;
            skipBlanks();
            if (m_at == m_end || (*m_at != '"' && *m_at != '\'') || !attributeValue(&attribute))
                return false;
            element->attributes.append(attribute);
        }
    }

    ManifestElementView m_child;  // the root, then each of its children
    ManifestElementView m_nested; // elements below the children
    const char *m_at;
    const char *m_end;
};

} // namespace

QString ManifestElementView::Attribute::value() const
{
    if (literal)
        return ascii ? QString::fromLatin1(data, size) : utf8Value(data, size);
    const QByteArray decoded = PlainScanner(data, data + size).decodedValue();
    return utf8Value(decoded.constData(), decoded.size());
}

QString ManifestElementView::attribute(QLatin1String attributeName) const
{
    for (const Attribute &candidate : attributes) {
        if (candidate.name != attributeName)
            continue;
        // Printable ASCII at both ends: nothing to trim (the usual case).
        const auto inner = [](char c) { return c > 0x20 && c < 0x7f; };
        if (candidate.literal && candidate.size > 0 && inner(candidate.data[0]) && inner(candidate.data[candidate.size - 1]))
            return candidate.value();
        return candidate.value().trimmed();
    }
    return QString();
}

std::optional<std::string_view> ManifestElementView::literalValue(QLatin1String attributeName) const
{
    for (const Attribute &candidate : attributes) {
        if (candidate.name == attributeName)
            return candidate.literal ? std::optional(std::string_view(candidate.data, size_t(candidate.size)))
                                     : std::nullopt;
    }
    return std::string_view();
}

ManifestElement ManifestElementView::toElement() const
{
    ManifestElement element;
    element.name = sharedName(name);
    element.attributes.reserve(size_t(attributes.size()));
    for (const Attribute &attribute : attributes)
        element.attributes.emplace_back(sharedName(attribute.name), attribute.value());
    return element;
}

QString ManifestElement::attribute(QLatin1String attributeName) const
{
    for (const auto &[key, value] : attributes) {
        if (key == attributeName)
            return value.trimmed();
    }
    return QString();
}

ManifestXmlReader::Scan ManifestXmlReader::scanPlainForm(const QByteArray &data, const Visitor &visit)
{
    return scanPlainViews(data, [&visit](const ManifestElementView &element, int depth) {
        return visit(element.toElement(), depth);
    });
}

ManifestXmlReader::Scan ManifestXmlReader::scanPlainViews(const QByteArray &data, const ViewVisitor &visit)
{
    bool stopped = false;
    if (PlainScanner(data.constData(), data.constData() + data.size()).scan(visit, &stopped))
        return Scan::Complete;
    return stopped ? Scan::Stopped : Scan::NotPlain;
}

bool ManifestXmlReader::readWithQt(const QByteArray &data, const Visitor &visit)
{
    m_error.clear();
    QXmlStreamReader xml(data);
    const auto visitCurrent = [&xml, &visit](int depth) {
        ManifestElement element;
        element.name = xml.name().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        element.attributes.reserve(attributes.size());
        for (const QXmlStreamAttribute &attribute : attributes)
            element.attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
        return visit(element, depth);
    };
    // Each level's loop ends at its parent's end tag (or an error).
    if (xml.readNextStartElement()) {
        if (!visitCurrent(0))
            return false;
        while (xml.readNextStartElement()) {
            if (!visitCurrent(1))
                return false;
            while (xml.readNextStartElement()) {
                if (!visitCurrent(2))
                    return false;
                xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

bool ManifestXmlReader::read(const QByteArray &data, const Visitor &visit, const std::function<void()> &restart)
{
    return read(
        data, [&visit](const ManifestElementView &element, int depth) { return visit(element.toElement(), depth); },
        visit, restart);
}

bool ManifestXmlReader::read(const QByteArray &data, const ViewVisitor &visitView, const Visitor &visit,
                             const std::function<void()> &restart)
{
    m_error.clear();
    switch (scanPlainViews(data, visitView)) {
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
