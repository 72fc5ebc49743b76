#include "simdata/readthread/clsvolumereadbase.h"

#include <wx/log.h>
#include <wx/stopwatch.h>

#include "core/clsconflistcontainer.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsreadnotice.h"
#include "simdata/clsvolumesnap.h"

VolumeReadBase_cls::VolumeReadBase_cls(VolumeSnap_cls& record,
                                       std::unique_ptr<ConfListContainer_cls> formatCopy)
    : wxThread(wxTHREAD_DETACHED), loadedFlag(&record.loaded), sequence(record.owner),
      format(std::move(formatCopy)), nx(record.nx), ny(record.ny), nz(record.nz), ox(record.ox),
      oy(record.oy), oz(record.oz), data8(record.data8.get()), data16(record.data16.get()),
      path(record.path) {}

VolumeReadBase_cls::~VolumeReadBase_cls() = default;

void VolumeReadBase_cls::Start() {
    if (sequence) sequence->readsInFlight.fetch_add(1);
    if (Create() != wxTHREAD_NO_ERROR || Run() != wxTHREAD_NO_ERROR) {
        Entry();
        delete this;
    }
}

void VolumeReadBase_cls::RunHere() {
    ReadBody();
    std::atomic<unsigned char>* flag = loadedFlag;
    delete this;
    flag->store(1, std::memory_order_release);
}

wxThread::ExitCode VolumeReadBase_cls::Entry() {
    wxStopWatch watch;
    ReadBody();
    wxLogMessage("ReadLog :: %s::%ldms", path, static_cast<long>(watch.Time()));
    if (sequence) sequence->readsInFlight.fetch_sub(1);
    // From here on the step belongs to the main thread again.
    loadedFlag->store(1, std::memory_order_release);
    ReadNotice_cls::PostReadFinished();
    return nullptr;
}
