#include "simdata/readthread/clsreadthreadbase.h"

#include <exception>
#include <new>

#include <wx/log.h>
#include <wx/stopwatch.h>

#include "core/clsrecordtext.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsreadnotice.h"

ReadThreadBase_cls::ReadThreadBase_cls(std::atomic<unsigned char>* loaded, DataSequence_cls* owner,
                                       const wxString& file)
    : wxThread(wxTHREAD_DETACHED), loadedFlag(loaded), sequence(owner), path(file) {}

ReadThreadBase_cls::~ReadThreadBase_cls() = default;

void ReadThreadBase_cls::RunBody() {
    // A read that fails half way still ends: whoever waits for the record
    // (a release, the next read of the step) would otherwise wait for ever.
    try {
        ReadBody();
    } catch (const std::bad_alloc&) {
        wxLogWarning("%s: not enough memory to read the file; the step is left incomplete",
                     RecordText::Path(path));
    } catch (const std::exception& e) {
        wxLogWarning("%s: the read failed (%s); the step is left incomplete", RecordText::Path(path),
                     e.what());
    } catch (...) {
        wxLogWarning("%s: the read failed; the step is left incomplete", RecordText::Path(path));
    }
}

void ReadThreadBase_cls::Start() {
    if (sequence) sequence->readsInFlight.fetch_add(1);
    if (Create() != wxTHREAD_NO_ERROR || Run() != wxTHREAD_NO_ERROR) {
        // No thread to be had: the same protocol on this thread.
        Entry();
        delete this;
    }
}

void ReadThreadBase_cls::Launch(std::unique_ptr<ReadThreadBase_cls> reader, bool asynchronous) {
    if (!reader) return;
    ReadThreadBase_cls* self = reader.release();
    if (asynchronous)
        self->Start();
    else
        self->RunHere();
}

void ReadThreadBase_cls::RunHere() {
    RunBody();
    std::atomic<unsigned char>* flag = loadedFlag;
    delete this;
    flag->store(1, std::memory_order_release);
}

wxThread::ExitCode ReadThreadBase_cls::Entry() {
    wxStopWatch watch;
    RunBody();
    // Logged before the record is handed back: whoever sees it loaded also
    // sees everything this thread did, the log's own locks included.
    wxLogMessage("ReadLog :: %s::%ldms", RecordText::Path(path), static_cast<long>(watch.Time()));
    if (sequence) sequence->readsInFlight.fetch_sub(1);
    // From here on the record and the sequence belong to the main thread again.
    loadedFlag->store(1, std::memory_order_release);
    ReadNotice_cls::PostReadFinished();
    return nullptr;
}
