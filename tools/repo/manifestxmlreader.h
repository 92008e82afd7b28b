#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// One element of a manifest document as the manifest reads it: its name and
// its attributes (qualified name and value, in document order).
struct ManifestElement
{
    QString name;
    std::vector<std::pair<QString, QString>> attributes;

    // The value of the first attribute called attributeName, blanks at both
    // ends removed; empty when there is none.
    QString attribute(QLatin1String attributeName) const;
    template <int N>
    QString attribute(const char (&attributeName)[N]) const
    {
        return attribute(QLatin1String(attributeName, N - 1));
    }
};

// An element as the plain-form scanner reads it: names and values are views
// into the document, and a value is decoded only when it is asked for (a
// manifest of thousands of projects uses few of their attributes, and
// decoding every one was most of the cost of reading it). Valid only while
// the visitor that receives it runs.
struct ManifestElementView
{
    struct Attribute
    {
        QLatin1String name; // names of the plain form are ASCII
        const char *data = nullptr;
        int size = 0;
        bool literal = true; // no reference or blank to replace: UTF-8 as it stands
        bool ascii = true;   // and every byte below 0x80

        // Decoded as the full reader decodes it, blanks at the ends kept.
        QString value() const;
    };
    // Attributes of a <project> that declares everything.
    static constexpr int kUsualAttributes = 6;

    QLatin1String name;
    QVarLengthArray<Attribute, kUsualAttributes> attributes;

    // As ManifestElement::attribute (a manifest's thousands of projects each
    // ask for several: the names' lengths are known when compiled).
    QString attribute(QLatin1String attributeName) const;
    template <int N>
    QString attribute(const char (&attributeName)[N]) const
    {
        return attribute(QLatin1String(attributeName, N - 1));
    }
    // The value of the first attribute called attributeName as the document
    // writes it, where that is its value (no reference, no blank that becomes
    // a space): UTF-8, blanks at the ends kept, not copied (valid while the
    // element is). Empty when there is none; nullopt when value() alone
    // gives it.
    std::optional<std::string_view> literalValue(QLatin1String attributeName) const;
    ManifestElement toElement() const;
};

// Reads a manifest document: its root element (depth 0), every child of the
// root (depth 1) and every child of those (depth 2, such as a project's
// <copyfile>), in document order; deeper elements are read only to check the
// document. Nothing after the root's end tag is read.
//
// Manifests are read at every `list`, and real ones hold thousands of
// projects, so the plain form they are written in (UTF-8, elements with
// attributes, comments, blanks, the predefined and numeric character
// references) is read by a strict scanner of its own. Anything else (a
// DOCTYPE, CDATA, processing instructions, namespaces, another encoding,
// any fault) is left to QXmlStreamReader, which reads every form and words
// every error; the two give the same elements for any document both read.
class ManifestXmlReader
{
public:
    // visit returns false to stop reading.
    // depth: 0 for the root, 1 for its children, 2 for theirs. An element
    // at depth 2 belongs to the last element visited at depth 1.
    using Visitor = std::function<bool(const ManifestElement &element, int depth)>;
    using ViewVisitor = std::function<bool(const ManifestElementView &element, int depth)>;
    static constexpr int kDeepestVisited = 2;

    // Calls visit for each element down to kDeepestVisited as it is read.
    // When the scanner gives up part-way, restart is called and the
    // document is read again from its start by the full reader (visit may
    // so see the first elements twice; what it built must go at restart).
    // False when visit stopped the reading or the document is not
    // well-formed (errorString() then says where and why).
    bool read(const QByteArray &data, const Visitor &visit, const std::function<void()> &restart);
    // The same, the scanner's elements going to visitView unconverted; the
    // full reader's go to visit.
    bool read(const QByteArray &data, const ViewVisitor &visitView, const Visitor &visit,
              const std::function<void()> &restart);
    QString errorString() const { return m_error; }

    enum class Scan { Complete, Stopped, NotPlain };
    // The plain-form scanner alone (tests compare it with the full reader).
    static Scan scanPlainForm(const QByteArray &data, const Visitor &visit);
    static Scan scanPlainViews(const QByteArray &data, const ViewVisitor &visit);
    // The full reader alone.
    bool readWithQt(const QByteArray &data, const Visitor &visit);

private:
    QString m_error;
};
