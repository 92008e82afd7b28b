// The repository tool's `list` output as the product view reads it: decoded
// the way the listing thread decodes it, split into entries, then the checks
// that every listed path and name meets before it reaches the file system.
#include "fuzzinput.h"
#include "localcopy.h"
#include "repolistoutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    const QString output = QString::fromLocal8Bit(bytes.constData(), bytes.size());
    const QVector<RepoListEntry> entries = RepoListOutput::parse(output);
    const int lineCount = output.count(QLatin1Char('\n')) + 1;
    const QString separator = QLatin1String(RepoListOutput::kFieldSeparator);
    int previous = -1;
    for (const RepoListEntry &entry : entries) {
        FuzzInput::check(entry.position > previous && entry.position < lineCount,
                         "entries keep their line positions, in order");
        previous = entry.position;
        for (const QString *field : {&entry.path, &entry.name, &entry.url})
            FuzzInput::check(!field->contains(QLatin1Char('\n')) && !field->contains(separator)
                                 && !field->contains(QChar(QChar::Null)),
                             "a field holds no line end, no separator and no NUL");
        FuzzInput::check(RepoListOutput::namesContain(output, entry.name), "a listed name is found in its own output");
        LocalCopy::isPlainRelativePath(entry.path);
        LocalCopy::isPlainRelativePath(entry.name);
    }
    return 0;
}
