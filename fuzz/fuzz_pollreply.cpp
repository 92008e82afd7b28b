// The forum's answer to a WeChat sign-in poll, read as the WeChat window
// reads it.
#include "fuzzinput.h"
#include "wechatpoll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const WeChatPoll::Reply reply = WeChatPoll::parseReply(FuzzInput::bytes(data, size));
    FuzzInput::check(reply.parsed || !reply.signedIn, "only a reply that parsed signs in");
    FuzzInput::check(reply.signedIn || reply.userName.isEmpty(), "only a sign-in names a user");
    if (reply.signedIn)
        WeChatPoll::userText(reply.userName);
    return 0;
}
