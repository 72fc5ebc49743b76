/*
 * Builds three texts and the dialog that can show any of them above the home page link and an OK
 * button. The About text takes two steps: CollectAboutFacts samples the machine and the program's
 * global state into a plain AboutFacts, then BuildAboutText turns that record into lines and adds
 * the library and compiler versions itself. The status and OpenGL texts are formatted from their
 * arguments alone. The dialog receives its message as a finished string, so the text must be built
 * before the dialog is constructed.
 */
#include "app/clsaboutbox.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/versioninfo.h>

#include <Imath/ImathConfig.h>
#include <OpenEXR/OpenEXRConfig.h>
#include <png.h>
#include <zlib.h>

extern "C" {
#include <lua.h>
}

#include "app/clsmaincontroller.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "mygl/clsglinfo.h"
#include "simdata/clsvolumevdb.h"

// A const at namespace scope has internal linkage by default; the extern declaration in the
// included header is what lets other sources link to it.
const char* const kHomePageAddress = "https://morvalen.org/";

namespace {

wxString CompilerLine() {
#if defined(__clang__)
    return wxString::Format("Clang Version:%d",
                            __clang_major__ * 10000 + __clang_minor__ * 100 + __clang_patchlevel__);
#elif defined(__GNUC__)
    return wxString::Format("GCC Version:%d", __GNUC__ * 10000 + __GNUC_MINOR__ * 100 + __GNUC_PATCHLEVEL__);
#else
    return "Compiler Version:unknown";
#endif
}

} // namespace

AboutBox_cls::AboutBox_cls(wxWindow* parent, const wxString& title, const wxString& message)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog") {
    auto* text =
        new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxSize(520, -1), 0, "staticText");
    mHyperlink = new wxHyperlinkCtrl(this, wxID_ANY, kHomePageAddress, kHomePageAddress, wxDefaultPosition,
                                     wxSize(480, -1), wxHL_DEFAULT_STYLE, "hyperlink");
    mHyperlink->SetNormalColour(wxColour(255, 32, 32));
    mHyperlink->SetVisitedColour(wxColour(32, 32, 255));
    auto* button =
        new wxButton(this, wxID_OK, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    // Must match the id of the button above: pressing it ends the dialog, and with no Cancel
    // button Escape falls back to it too.
    SetAffirmativeId(wxID_OK);

    // Equal stretch on both sides keeps the button centred at its natural width.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(button, 0, wxEXPAND);
    buttons->AddStretchSpacer();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(30);
    column->Add(text, 0, wxEXPAND);
    column->AddSpacer(10);
    column->Add(mHyperlink, 0, wxEXPAND);
    column->AddSpacer(10);
    column->Add(buttons, 0, wxEXPAND);
    column->AddSpacer(10);
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->AddSpacer(50);
    outer->Add(column, 1, wxEXPAND);
    outer->AddSpacer(50);
    // The dialog takes over the sizers and fits itself to them: the 520 wide text plus two margins
    // of 50 makes the content 620 wide.
    SetSizerAndFit(outer);
}

AboutFacts CollectAboutFacts(long long initTimeParallelMs, long long initTimeTotalMs) {
    AboutFacts facts;
    const wxMemorySize free = wxGetFreeMemory();
    facts.freeMemoryBytes = free.GetValue();
    facts.osDescription = wxGetOsDescription();
    facts.processorCount = ProcessorCount;
    facts.initTimeParallelMs = initTimeParallelMs;
    facts.initTimeTotalMs = initTimeTotalMs;
    // An empty version text leaves both OpenGL fields empty, which makes BuildAboutText drop its
    // OpenGL line.
    if (!REQUIRE_GLOBAL(gGLInfo).versionText.empty()) {
        facts.glVersion = wxString::FromUTF8(REQUIRE_GLOBAL(gGLInfo).versionText);
        facts.glRenderer = wxString::FromUTF8(REQUIRE_GLOBAL(gGLInfo).rendererText);
    }
    return facts;
}

wxString BuildAboutText(const AboutFacts& facts) {
    wxString text;
    text << "Morvalen4 ver " << kProgramVersion << "\n";
    // Whole megabytes, rounded down: 1600000000 bytes show as 1525. A negative count is the failed
    // query and must not be divided and shown as a size.
    const wxString memory = facts.freeMemoryBytes < 0
                                ? wxString("Unknown")
                                : wxString::Format("%lld", facts.freeMemoryBytes / 1048576);
    text << wxString::Format("%s %s\n%s %s\n%s %s MB\n%s %d\n", _("Powered by"),
                             wxGetLibraryVersionInfo().GetVersionString(), _("running under"),
                             facts.osDescription, _("free memory"), memory, _("core number"),
                             facts.processorCount);
    text << "\n";
    text << "zlib Version:" << zlibVersion() << "\n";
    text << "libpng Version:" << png_get_libpng_ver(nullptr) << "\n";
    text << "OpenExr Version:" << OPENEXR_VERSION_STRING << "\n";
    text << "Imath Version:" << IMATH_VERSION_STRING << "\n";
    // Asking loads the VDB reader, which the start leaves unloaded.
    const wxString vdb = VolumeVdb::Shared().LibraryVersion();
    text << "OpenVDB Version:" << (vdb.empty() ? _("not available") : vdb) << "\n";
    // The Lua macros are string literals, joined with the dots at compile time.
    text << "Lua Version:" << LUA_VERSION_MAJOR "." LUA_VERSION_MINOR "." LUA_VERSION_RELEASE << "\n";
    if (!facts.glVersion.empty())
        text << "OpenGL Version:" << facts.glVersion << " (" << facts.glRenderer << ")\n";
    text << CompilerLine() << "\n";
    text << "\n";
    text << "InitializeTimeParallell:" << facts.initTimeParallelMs << "\n";
    text << "InitializeTimeTotal:" << facts.initTimeTotalMs << "\n";
    return text;
}

wxString BuildStatusInfoText(const wxString& currentDir, int hungAppTimeout, int tdrDelay) {
    wxString text;
    text << "Current Directory = " << currentDir << "\n";
    // Only -1 means undefined; 0 is printed as a value. The warning about heavy rendering belongs
    // to this time-out alone.
    if (hungAppTimeout == -1)
        text << "Registry: HungAppTimeout : undefined\n"
             << _("!!) Heavy rendering may fails. See Manuals about window timeout.") << "\n";
    else
        text << "Registry: HungAppTimeout= " << hungAppTimeout << "\n";
    if (tdrDelay == -1)
        text << "Registry: TdrDelay : undefined";
    else
        text << "Registry: TdrDelay= " << tdrDelay;
    // Ends the TdrDelay line for both branches above, which leave their line open.
    text << "\n";
    return text;
}

wxString BuildOpenGLInfoText(const GLInfo& info) {
    wxString text;
    FormatGLInfo(info, text);
    return text;
}
