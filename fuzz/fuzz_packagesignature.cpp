// The update server's signature header and the package it signs, as the
// update dialog checks them before the package is handed to the updater.
// The input is the header's value up to the first line feed, then the
// package's bytes; the key is the one the committed seeds were signed with.
#include "fuzzinput.h"
#include "packagesignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray publicKey("L9A8LFNDU2yrlaT50QsUcESIXF4G+QdaM5Vond8//18=");
    const QByteArray input = FuzzInput::bytes(data, size);
    const int lineEnd = input.indexOf('\n');
    if (lineEnd < 0)
        return 0;
    const QByteArray signature = input.left(lineEnd);
    const QByteArray package = input.mid(lineEnd + 1);
    if (PackageSignature::verify(publicKey, signature, package))
        FuzzInput::check(!PackageSignature::verify(QByteArray(), signature, package), "nothing verifies without a key");
    return 0;
}
