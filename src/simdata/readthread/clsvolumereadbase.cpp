/*
 * Copies the step's size, offsets and buffer pointers for the volume readers; the buffers stay
 * owned by the record.
 */
#include "simdata/readthread/clsvolumereadbase.h"

#include <wx/log.h>
#include <wx/stopwatch.h>

#include "core/clsconflistcontainer.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsreadnotice.h"
#include "simdata/clsvolumesnap.h"

VolumeReadBase_cls::VolumeReadBase_cls(VolumeSnap_cls& record,
                                       std::unique_ptr<ConfListContainer_cls> formatCopy)
    : ReadThreadBase_cls(&record.loaded, record.owner, record.path), format(std::move(formatCopy)),
      nx(record.nx), ny(record.ny), nz(record.nz), ox(record.ox), oy(record.oy), oz(record.oz),
      data8(record.data8.get()), data16(record.data16.get()) {}

// Defined here because destroying format needs the complete ConfListContainer_cls, which the
// header only declares.
VolumeReadBase_cls::~VolumeReadBase_cls() = default;
