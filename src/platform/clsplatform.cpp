#include "platform/clsplatform.h"

#include <sys/stat.h>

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

static PathKind KindOf(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

PathKind GetPathKind(const wxString& path) {
    const wxCharBuffer name = path.fn_str();
    struct stat st;
    if (!name.data() || ::stat(name.data(), &st) != 0) return PathKind::Missing;
    return KindOf(st);
}

PathKind GetOpenFileKind(int descriptor) {
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return PathKind::Missing;
    return KindOf(st);
}

} // namespace Platform
