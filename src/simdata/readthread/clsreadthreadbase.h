#pragma once
// The read-thread protocol every data reader follows: the read counted in
// its sequence's reads in flight, the body on a detached thread that deletes
// itself (or on the caller's thread), then the record handed back to the main
// thread through its loaded flag and a read notice.
#include <atomic>
#include <memory>

#include <wx/string.h>
#include <wx/thread.h>

class DataSequence_cls;

class ReadThreadBase_cls : public wxThread {
public:
    ReadThreadBase_cls(std::atomic<unsigned char>* loaded, DataSequence_cls* owner, const wxString& file);
    ~ReadThreadBase_cls() override;

    // Asynchronous start: counts the read in the sequence's reads in flight
    // and runs the detached thread, which deletes itself. When no thread can
    // be started the whole protocol runs here and the object is deleted.
    // Either way the object must not be touched afterwards.
    void Start();
    // Synchronous read: the body on the caller's thread, then the object is
    // deleted and the record marked loaded.
    void RunHere();

    // Runs a reader made by its format's row: on its own thread when
    // asynchronous (Start), else here (RunHere). The reader then owns itself.
    static void Launch(std::unique_ptr<ReadThreadBase_cls> reader, bool asynchronous);

    // Fills the record's destinations; callable on any thread.
    virtual void ReadBody() = 0;

    std::atomic<unsigned char>* loadedFlag;
    DataSequence_cls* sequence;
    wxString path;

protected:
    ExitCode Entry() override;

private:
    // The body, with any failure logged: the record is handed back either way.
    void RunBody();
};
