#pragma once
#include <cstddef>
// The small layer that holds what differs between platforms: program entry
// set-up, registry values, GL entry points, paths.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

class wxColour;
class wxFont;
class wxString;
class wxWindow;

namespace Platform {

// Switches the GUI library's assertion dialogs off and sets the log level to
// Info; called first thing in main().
void PrepareEntry();

// Start-up fills the main heap with a great many small objects and a few
// large images (the 3D view's render targets, the window's drawing
// surfaces), and faulting those in 4 KiB at a time was a large share of the
// wait before the first frame where a page fault is costly (on virtual
// machines above all). This grows the heap once by `bytes` and advises that
// range for huge pages. Blocks below 32 MiB then come from the heap, and up
// to 64 MiB free at its end stays there: the values the allocator's own
// adaptive thresholds reach at most, fixed from the start. Called by main()
// before the GUI library starts; returns the bytes advised, 0 where the
// allocator is not the system's or the heap could not grow in one piece.
size_t ReserveStartupHeap(size_t bytes);
// Hands memory the allocator keeps free (at the heap's end, in the free
// blocks of every thread's arena) back to the system, so that freed data no
// longer counts as resident. Costs a walk of the free blocks: for after
// large frees, not for every frame.
void ReturnFreeHeapMemory();

// Registry values do not exist on this platform: every query answers -1.
long ReadRegistryNumber(const wxString& root, const wxString& key, const wxString& value);

// Address of a GL entry point by name (never null, see the GL layer for the
// availability decision).
void* GetGLProcAddress(const char* name);

// True when this thread has a GL context current (GL objects may be deleted).
bool HasCurrentGLContext();

// Folder of the running executable, without a trailing separator; callable
// on any thread.
wxString GetExecutableDir();

// The exported symbol `entryName` of the shared module at `path`, which is
// loaded and then kept for the life of the program (a library may keep
// process-wide state). Null, with `why` set, when either cannot be found.
void* LoadModuleEntry(const wxString& path, const char* entryName, wxString& why);

// Joins a folder and a relative name with the platform separator.
wxString JoinPath(const wxString& dir, const wxString& name);

// ---- Files: the POSIX calls that saving relies on. Paths are UTF-8. Each call
// returns 0 on success or the errno value of its failure.

// The steps of a save that a fault hook can make fail.
enum class FileStep { Write, Sync, Rename };

// Called before each step; a non-zero result is taken as that step's errno.
using FileFaultHook = int (*)(FileStep step);

// Installs the hook (null, the default, lets every step run). Only tests set it.
void SetFileFaultHook(FileFaultHook hook);

// Follows a chain of symbolic links to the path it ends in, which need not
// exist yet; a path that is no link comes back unchanged.
int ResolveLinks(const std::string& path, std::string& resolved);

struct FileFacts {
    bool exists = false;
    bool regular = false;
    unsigned mode = 0; // permission bits
};

// What is at the path without following a final link; a missing file is no error.
int InspectPath(const std::string& path, FileFacts& facts);

// Creates a new empty file with a unique hidden name in the folder of
// `target`, with the permissions a new file gets, and opens it for writing.
int CreateFileBeside(const std::string& target, int& fd, std::string& createdPath);

int SetFileMode(int fd, unsigned mode);

// Writes all of the bytes, resuming after partial writes and interruptions.
int WriteAll(int fd, const void* data, std::size_t size);

int SyncFile(int fd);
int CloseFile(int fd);

// Replaces `to` with `from` in one step.
int RenameFile(const std::string& from, const std::string& to);

// Makes a rename in the folder of `path` durable.
int SyncFolderOf(const std::string& path);

int RemoveFile(const std::string& path);

// The system's text for an errno value.
std::string ErrorText(int err);
// The machine's physical memory in bytes, 0 when the system does not say.
int64_t PhysicalMemoryBytes();
// Asks the system to back a large, freshly allocated array with huge pages,
// which cuts the page faults of its first writes. Only whole pages inside the
// array are advised; a refusal changes nothing. Arrays below 2 MiB, which
// cannot hold a huge page, are left alone.
void AdviseHugePages(void* data, size_t bytes);

// A new array of n plain values, or null when the memory is not there; a
// large one is advised for huge pages before its first touch (faulting in
// hundreds of megabytes by small pages takes seconds here), then zeroed when
// asked.
template <class T> std::unique_ptr<T[]> NewLargeArray(size_t n, bool zeroed) {
    static_assert(std::is_trivial<T>::value, "plain values only");
    std::unique_ptr<T[]> p(new (std::nothrow) T[n]);
    if (!p) return p;
    AdviseHugePages(p.get(), n * sizeof(T));
    if (zeroed) std::memset(static_cast<void*>(p.get()), 0, n * sizeof(T));
    return p;
}

// Sets the background colour of a window whose background the GUI library
// or the window itself paints from that colour: a panel, or a window that
// paints every pixel in its paint handler. Not for native controls (text
// fields, buttons), which take their colour from a style. On GTK the usual
// way gives each such window a style of its own, and each of those hangs a
// handler on the display's shared style that every closing window scans, so
// closing many panels grew with the square of their count. Skips the
// window's own override of SetBackgroundColour, so an override may call it.
bool SetDrawnBackground(wxWindow& window, const wxColour& colour);

// The same for a font such a window draws with or hands on to the windows
// made in it later.
bool SetDrawnFont(wxWindow& window, const wxFont& font);

// Gives a window made with scroll-bar styles scroll bars that take room of
// their own beside the client area, instead of bars drawn over its right and
// bottom edge (GTK's overlay bars). The client size then excludes the bars,
// so what is laid out to the client width never sits under one. Nothing
// where the toolkit has no such bars.
void UseBarsBesideClientArea(wxWindow& window);

// The least width the toolkit needs to draw the control: a control given less
// is drawn cut and the toolkit complains about its negative content. 0 where
// the toolkit does not tell.
int LeastDrawWidth(wxWindow& window);

// Destroys a window with everything in it, as wxWindow::Destroy does, so
// that the time grows with the number of windows and not with its square.
// On GTK the toolkit's windows remove handlers from objects every window
// shares by scanning all of them; the tree's handlers there are removed
// first, in one pass, and its text fields give up their native windows
// before they go, as going with them makes two more. Each native control
// with a colour of its own (a tinted text field, a colour swatch) holds a
// style whose removal scans a list with an entry for every window alive;
// those controls go last, once that list is short. The control with the
// keyboard focus stays in its place, and one that a window of the tree
// destroys itself while it goes is not destroyed again.
void DestroyWindowTree(wxWindow& root);

// How many handlers the toolkit's windows of a tree hold on objects that all
// windows share; 0 where the toolkit keeps none.
size_t CountSharedHandlers(wxWindow& root);

// Offers the wheel turned over a native control to the control's own wheel
// handlers (wxEVT_MOUSEWHEEL) before the toolkit's handling of the control
// runs; a handler that does not skip the event keeps it from the control. On
// GTK a combo box's button changes the choice on the wheel without the
// library asking the window's handlers first. Nothing where the library
// offers every wheel to the handlers already.
void OfferNativeWheelToHandlers(wxWindow& control);

// Whether the keyboard focus is in the control, in one of the toolkit's parts
// of it included: the library's own record misses some (on GTK the button of
// a choice that the user clicked into).
bool HasFocusWithin(const wxWindow& control);

} // namespace Platform
