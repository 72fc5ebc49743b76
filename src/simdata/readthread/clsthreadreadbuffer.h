#pragma once
// Reads one chunk of a file into a buffer on its own detached thread, so the
// binary particle reader can decode one chunk while the next is read.
#include <atomic>
#include <cstdint>

#include <wx/thread.h>

class ReadFileStream_cls;

class ThreadReadBuffer_cls : public wxThread {
public:
    ThreadReadBuffer_cls(std::atomic<unsigned char>* doneFlag, ReadFileStream_cls* input, char* destination,
                         int64_t byteCount, int64_t* bytesRead);
    ~ThreadReadBuffer_cls() override;

    // Runs the thread; when none can be started the read happens here. The
    // object must not be touched afterwards.
    void Launch();

    std::atomic<unsigned char>* done;
    ReadFileStream_cls* stream;
    char* buffer;
    int64_t bytes;
    // Bytes really read, written before done is published.
    int64_t* got;

protected:
    ExitCode Entry() override;
};
