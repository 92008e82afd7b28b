// The forum's answer to a sign-in, decoded and read as the sign-in dialog
// reads it.
#include "forumlogin.h"
#include "fuzzinput.h"

namespace {

// True only for a non-empty run of ASCII 0 to 9, so an empty uid fails.
bool isDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

// Reads the input as UTF-8 and checks the parser's promises: success matches the marker, only a
// success carries a user, and only a refusal carries a message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using ForumLogin::LoginReply;
    const QString text = QString::fromUtf8(FuzzInput::bytes(data, size));
    const LoginReply reply = ForumLogin::parseLoginReply(text);
    const bool success = reply.kind == LoginReply::Success || reply.kind == LoginReply::SuccessWithoutUid;
    // Both success kinds must appear exactly when the text holds the marker, whatever else it
    // says.
    FuzzInput::check(success == text.contains(QLatin1String("succeedhandle_")), "the success marker decides first");
    if (reply.kind == LoginReply::Success) {
        FuzzInput::check(isDigits(reply.uid), "a signed-in uid is digits");
        // The result is discarded; the call only runs the formatter on parsed names.
        ForumLogin::resultText(QStringLiteral("amy"), reply.displayName, reply.uid);
    } else {
        FuzzInput::check(reply.uid.isEmpty() && reply.displayName.isEmpty(), "only a success names a user");
    }
    if (reply.kind == LoginReply::Refusal)
        FuzzInput::check(text.contains(reply.message), "a refusal's message is the forum's own text");
    else
        FuzzInput::check(reply.message.isEmpty(), "only a refusal carries a message");
    return 0;
}
