/*
 * Reads one chunk from the stream, stores the byte count, then raises the done flag.
 */
#include "simdata/readthread/clsthreadreadbuffer.h"

#include "simdata/readthread/clsreadfilestream.h"

ThreadReadBuffer_cls::ThreadReadBuffer_cls(std::atomic<unsigned char>* doneFlag, ReadFileStream_cls* input,
                                           char* destination, int64_t byteCount, int64_t* bytesRead)
    : wxThread(wxTHREAD_DETACHED), done(doneFlag), stream(input), buffer(destination), bytes(byteCount),
      got(bytesRead) {}

ThreadReadBuffer_cls::~ThreadReadBuffer_cls() = default;

// A detached wxThread deletes itself after running; the fallback must do so by hand.
void ThreadReadBuffer_cls::Launch() {
    if (Create() != wxTHREAD_NO_ERROR || Run() != wxTHREAD_NO_ERROR) {
        Entry();
        delete this;
    }
}

wxThread::ExitCode ThreadReadBuffer_cls::Entry() {
    *got = stream->Read(buffer, bytes);
    // Release order makes buffer and count visible to an acquiring reader.
    done->store(1, std::memory_order_release);
    return nullptr;
}
