// The two readers of manifest documents against each other: whatever the
// plain-form scanner reads in full, QXmlStreamReader reads without error and
// gives the same elements with the same values; and what the scanner hands
// the manifest unconverted (a value asked for by name, a value's bytes as
// written) is that value too.
#include "fuzzinput.h"
#include "manifestxmlreader.h"

#include <QStringList>

namespace {

// "depth name [attribute=value]..." per element.
QString describe(const ManifestElement &element, int depth)
{
    QString line = QString::number(depth) + QLatin1Char(' ') + element.name;
    for (const auto &[name, value] : element.attributes)
        line += QLatin1Char(' ') + name + QLatin1String("=[") + value + QLatin1Char(']');
    return line;
}

void checkView(const ManifestElementView &view)
{
    const ManifestElement element = view.toElement();
    for (const auto &[name, value] : element.attributes) {
        const QByteArray latin1 = name.toLatin1();
        const QLatin1String key(latin1.constData(), latin1.size());
        FuzzInput::check(view.attribute(key) == element.attribute(key),
                         "a value asked for by name is the value the element gives");
        if (const auto literal = view.literalValue(key))
            FuzzInput::check(QByteArray(literal->data(), int(literal->size())) == value.toUtf8(),
                             "a value's bytes as written are its value in UTF-8");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = FuzzInput::bytes(data, size);
    QStringList scanned;
    const auto scan = ManifestXmlReader::scanPlainViews(xml, [&scanned](const ManifestElementView &view, int depth) {
        checkView(view);
        scanned << describe(view.toElement(), depth);
        return true;
    });
    FuzzInput::check(scan != ManifestXmlReader::Scan::Stopped, "only the visitor stops a reading");
    QStringList full;
    ManifestXmlReader reader;
    const bool read = reader.readWithQt(xml, [&full](const ManifestElement &element, int depth) {
        full << describe(element, depth);
        return true;
    });
    FuzzInput::check(read == reader.errorString().isEmpty(), "the full reader says why it failed, and only then");
    if (scan != ManifestXmlReader::Scan::Complete)
        return 0;
    FuzzInput::check(read, "what the scanner reads in full is well-formed");
    FuzzInput::check(scanned == full, "both readers give the same elements and values");
    return 0;
}
