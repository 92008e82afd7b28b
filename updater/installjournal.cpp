/*
 * Writes an install journal as UTF-8 text and reads it back strictly. The text is a title line and
 * a phase line, then folder lines, then file lines. parseJournal refuses anything journalText
 * would not have written: a missing final line break, an unknown keyword, a folder after a file, a
 * bad path, or a number in another form.
 */
#include "installjournal.h"

#include <QList>

#include <cstring>

namespace {

constexpr char kTitle[] = "Korvan install journal 1";
constexpr char kPhase[] = "phase";
constexpr char kFolder[] = "folder";
constexpr char kFile[] = "file";
constexpr char kKept[] = "kept";
constexpr char kAdded[] = "added";
constexpr char kNoMode[] = "-";
constexpr int kModeDigits = 4;
constexpr int kCrcDigits = 8;
constexpr int kMaxMode = 07777;

// A phase missing from this table gets no phase line from journalText, which parseJournal then
// refuses.
struct PhaseName
{
    InstallJournal::Phase phase;
    const char *name;
};
constexpr PhaseName kPhaseNames[] = {
    {InstallJournal::Phase::Moving, "moving"},
    {InstallJournal::Phase::RollingBack, "rolling-back"},
    {InstallJournal::Phase::Complete, "complete"},
};

// Accepts only paths of non-empty steps with no "." or "..", no leading or trailing "/" and no
// control character: "lib/a.so" passes, while "lib//a.so" and "lib/" do not.
bool isRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')))
        return false;
    for (const QString &step : path.split(QLatin1Char('/'))) {
        if (step.isEmpty() || step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    }
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The first count fields of line, separated by one blank each, and the rest
// of the line as the last field.
QList<QByteArray> fields(const QByteArray &line, int count)
{
    // With count 2, "folder 0755 a b" gives "folder", "0755" and "a b", so a path keeps its
    // blanks; too few blanks give an empty list.
    QList<QByteArray> parts;
    int from = 0;
    for (int i = 0; i < count; ++i) {
        const int blank = line.indexOf(' ', from);
        if (blank < 0)
            return {};
        parts << line.mid(from, blank - from);
        from = blank + 1;
    }
    parts << line.mid(from);
    return parts;
}

bool isDigits(const QByteArray &text, const char *alphabet)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        // A NUL byte is refused separately, since strchr would match it against the alphabet's
        // terminator.
        if (c == 0 || !std::strchr(alphabet, c))
            return false;
    }
    return true;
}

} // namespace

QByteArray journalText(const InstallJournal &journal)
{
    QByteArray text = QByteArray(kTitle) + '\n';
    for (const PhaseName &phase : kPhaseNames) {
        if (phase.phase == journal.phase)
            text += QByteArray(kPhase) + ' ' + phase.name + '\n';
    }
    for (const InstallJournal::Folder &folder : journal.folders) {
        // A negative mode is written as "-"; otherwise as four octal digits, so 0755 becomes "755"
        // and then "0755".
        const QByteArray mode = folder.mode < 0 ? QByteArray(kNoMode)
                                                : QByteArray::number(folder.mode, 8).rightJustified(kModeDigits, '0');
        text += QByteArray(kFolder) + ' ' + mode + ' ' + folder.path.toUtf8() + '\n';
    }
    for (const InstallJournal::File &file : journal.files) {
        text += QByteArray(kFile) + ' ' + (file.kept ? kKept : kAdded) + ' ' + QByteArray::number(file.size) + ' '
                + QByteArray::number(file.crc, 16).rightJustified(kCrcDigits, '0') + ' ' + file.path.toUtf8()
                + '\n';
    }
    return text;
}

bool parseJournal(const QByteArray &text, InstallJournal *journal)
{
    if (!text.endsWith('\n'))
        return false;
    // The final line break is dropped before splitting, so no empty last line appears; the title
    // and the phase line are both required.
    QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    if (lines.size() < 2 || lines.takeFirst() != kTitle)
        return false;

    const QList<QByteArray> phase = fields(lines.takeFirst(), 1);
    if (phase.size() != 2 || phase.at(0) != kPhase)
        return false;
    bool knownPhase = false;
    for (const PhaseName &name : kPhaseNames) {
        if (phase.at(1) == name.name) {
            journal->phase = name.phase;
            knownPhase = true;
        }
    }
    if (!knownPhase)
        return false;

    journal->folders.clear();
    journal->files.clear();
    for (const QByteArray &line : qAsConst(lines)) {
        if (line.startsWith(QByteArray(kFolder) + ' ')) {
            // Folders come before files.
            if (!journal->files.isEmpty())
                return false;
            const QList<QByteArray> parts = fields(line, 2);
            if (parts.size() != 3)
                return false;
            InstallJournal::Folder folder;
            folder.path = QString::fromUtf8(parts.at(2));
            if (parts.at(1) != kNoMode) {
                bool ok = false;
                folder.mode = parts.at(1).toInt(&ok, 8);
                // The length and digit checks reject forms that toInt would accept, such as a
                // leading sign, so only what journalText writes passes.
                if (parts.at(1).size() != kModeDigits || !isDigits(parts.at(1), "01234567") || !ok
                    || folder.mode > kMaxMode)
                    return false;
            }
            // Comparing the re-encoded path with the original bytes refuses invalid UTF-8, which
            // fromUtf8 would replace rather than fail on.
            if (!isRelativePath(folder.path) || folder.path.toUtf8() != parts.at(2))
                return false;
            journal->folders << folder;
        } else if (line.startsWith(QByteArray(kFile) + ' ')) {
            const QList<QByteArray> parts = fields(line, 4);
            if (parts.size() != 5 || (parts.at(1) != kKept && parts.at(1) != kAdded))
                return false;
            InstallJournal::File file;
            file.kept = parts.at(1) == kKept;
            bool sizeOk = false;
            bool crcOk = false;
            file.size = parts.at(2).toULongLong(&sizeOk);
            file.crc = parts.at(3).toUInt(&crcOk, 16);
            file.path = QString::fromUtf8(parts.at(4));
            // The size must be plain decimal that fits in 64 bits, and the CRC exactly eight
            // lowercase hex digits as journalText pads it.
            if (!isDigits(parts.at(2), "0123456789") || !sizeOk || parts.at(3).size() != kCrcDigits
                || !isDigits(parts.at(3), "0123456789abcdef") || !crcOk || !isRelativePath(file.path)
                || file.path.toUtf8() != parts.at(4))
                return false;
            journal->files << file;
        } else {
            // Any other line, an empty one included, makes the whole journal invalid.
            return false;
        }
    }
    return true;
}
