#include "platform/clsplatform.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/string.h>

#include <GL/glx.h>

namespace Platform {

void PrepareEntry() {
    // A modal assertion dialog would hang a run without a user; report and go on.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
}

long ReadRegistryNumber(const wxString&, const wxString&, const wxString&) {
    return -1;
}

void* GetGLProcAddress(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

bool HasCurrentGLContext() {
    return glXGetCurrentContext() != nullptr;
}

wxString GetExecutableDir() {
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    wxString dir = exe.GetPath();
    return dir.empty() ? wxString(".") : dir;
}

wxString JoinPath(const wxString& dir, const wxString& name) {
    if (dir.empty()) return name;
    if (dir.EndsWith(wxFILE_SEP_PATH)) return dir + name;
    return dir + wxFILE_SEP_PATH + name;
}

void AdviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const long page = ::sysconf(_SC_PAGESIZE);
    if (!data || page <= 0) return;
    const uintptr_t p = static_cast<uintptr_t>(page);
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + p - 1) / p * p;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / p * p;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace Platform
