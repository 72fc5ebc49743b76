/*
 * Polls until a requested read is published; returns at once otherwise.
 */
#include "simdata/clssnapheader.h"

#include <wx/utils.h>

void SnapHeader::WaitForRead() const {
    while (readRequested && !IsLoaded())
        wxMilliSleep(3);
}
