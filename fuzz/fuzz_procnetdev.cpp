// The kernel's interface table, as the speed sampler reads it every second.
#include "fuzzinput.h"
#include "procnetdevsource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const NetCounters counters = ProcNetDevSource::parse(FuzzInput::bytes(data, size));
    for (auto it = counters.cbegin(); it != counters.cend(); ++it)
        FuzzInput::check(!it.key().isEmpty() && !it.key().contains(QLatin1Char(':')),
                         "an interface name is not empty and holds no colon");
    return 0;
}
