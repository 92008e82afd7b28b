/*
 * The running program's version text as a comparable number.
 */
#include "programversion.h"
#include "updateversion.h"

quint32 ownVersionNumber()
{
    return versionNumber(applicationVersionText());
}
