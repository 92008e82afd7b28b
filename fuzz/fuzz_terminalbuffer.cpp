// A command's output as the repository dialog's terminal shows it: bytes
// decoded chunk by chunk the way the repository runner decodes them, each
// decoded chunk appended. The chunks must make no difference: the same text
// appended at once renders the same.
#include "fuzzinput.h"
#include "terminalbuffer.h"

#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForName("UTF-8")->makeDecoder());
    TerminalBuffer chunked;
    QString text;
    for (const QByteArray &chunk : FuzzInput::chunks(FuzzInput::bytes(data, size))) {
        const QString decoded = decoder->toUnicode(chunk);
        text += decoded;
        chunked.append(decoded);
    }
    const QString rendered = chunked.rendered();
    FuzzInput::check(!rendered.contains(QLatin1Char('\r')) && !rendered.contains(QChar(QChar::Null)),
                     "nothing rendered holds a carriage return or a NUL");
    FuzzInput::check(rendered.isEmpty() || (rendered.endsWith(QLatin1Char('\n')) && !rendered.startsWith(QLatin1Char('\n'))
                                           && !rendered.contains(QLatin1String("\n\n"))),
                     "every rendered line is non-empty and ends in a line feed");

    TerminalBuffer whole;
    whole.reset(text);
    FuzzInput::check(whole.rendered() == rendered, "the chunks an output arrives in do not change what is rendered");
    return 0;
}
