#pragma once

#include "packagesignature.h"

// Two key pairs, each made once per test run: the maker's, whose public key
// the test installations deploy, and another that signs what must be refused.
inline const PackageSignature::KeyPair &makerKeys()
{
    static const PackageSignature::KeyPair keys = PackageSignature::generateKeyPair();
    return keys;
}

inline const PackageSignature::KeyPair &otherKeys()
{
    static const PackageSignature::KeyPair keys = PackageSignature::generateKeyPair();
    return keys;
}
