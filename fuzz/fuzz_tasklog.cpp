// A download's output as its task row keeps it: bytes decoded chunk by chunk
// the way the repository runner decodes them, each decoded chunk appended.
// The chunks must make no difference: the same text appended at once shows
// the same lines and progress.
#include "fuzzinput.h"
#include "tasklog.h"

#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

namespace {

void checkLine(const QString &line)
{
    FuzzInput::check(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r'))
                         && !line.contains(QChar(QChar::Null)),
                     "a shown line holds no line end, carriage return or NUL");
}

void checkShown(const TaskLog &log)
{
    QString expected;
    for (int i = 0; i < log.lineCount(); ++i) {
        const QString line = log.line(i);
        FuzzInput::check(!line.isEmpty(), "a shown line is not empty");
        checkLine(line);
        expected += line + QLatin1Char('\n');
    }
    FuzzInput::check(log.line(log.lineCount()).isEmpty() && log.line(-1).isEmpty(), "lines out of range are empty");
    FuzzInput::check(log.displayText() == expected, "the display text is the shown lines");
    FuzzInput::check(log.progress() >= -1, "progress is a percentage or -1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForName("UTF-8")->makeDecoder());
    TaskLog chunked;
    QString output; // the log keeps only its lines
    for (const QByteArray &chunk : FuzzInput::chunks(FuzzInput::bytes(data, size))) {
        const QString decoded = decoder->toUnicode(chunk);
        output += decoded;
        chunked.append(decoded);
        // Only the newest line can change with a chunk.
        checkLine(chunked.line(chunked.lineCount() - 1));
    }
    checkShown(chunked);

    TaskLog whole;
    whole.append(output);
    FuzzInput::check(whole.lineCount() == chunked.lineCount() && whole.displayText() == chunked.displayText()
                         && whole.progress() == chunked.progress(),
                     "the chunks an output arrives in do not change what is shown");

    chunked.clear();
    FuzzInput::check(chunked.isEmpty() && !chunked.hasDisplayText() && chunked.progress() == -1,
                     "a cleared log is empty");
    return 0;
}
