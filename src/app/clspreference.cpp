/*
 * Binds the preference members to text keys with default values, so that they can be read and
 * written as a settings list, and bounds the numeric ones. The constructor registers the rows
 * once. The window that shows them is made on first demand and reused afterwards; refreshes reach
 * it only while it exists.
 */
#include "app/clspreference.h"

#include <wx/app.h>

#include "app/clspreferencegui.h"
#include "simdata/clsparticlesnap.h"

Preference_cls::Preference_cls() {
    RegisterItems();
}

Preference_cls::~Preference_cls() {
    // The window belongs to its parent and may outlive this list.
    if (mWindow) mWindow->ForgetOwner();
}

void Preference_cls::RegisterItems() {
    SetListName("Preference");
    // Emptying the list first keeps a repeated call from adding the rows twice.
    ClearItems();
    const wxString perf = "PREFERENCE_PERFORMANCE", gl = "VIEW3D::PREFERENCE_GL";
    AddItem(&mGZQuality, "PrefGZQuality=", "0", "");
    AddItem(&mShortcutTemplate, "PrefShortcutTemplate=", "1", "");
    AddItem(&mTextShortcutTemplate, "PrefTextShortcutTemplate=", "1", "");
    AddItem(&mGLDepthIndex, "GLDepthIndex=", "0", gl);
    AddItem(&mGLDepthMin, "GLDepthMin=", "0.01", gl);
    AddItem(&mGLDepthMax, "GLDepthMax=", "1000", gl);
    AddItem(&mStrTest, "PrefStrTest=", "strTest", "");
    AddItem(&mMemoryLimitMB, "MemoryLimitMB=", "1024", perf);
    AddItem(&mMemoryLimitTexMB, "MemoryLimitTexMB=", "512", perf);
    AddItem(&mPrefetchLength, "PrefetchLength=", "10", perf);
    AddItem(&mParticleMax, "ParticleMax=", "20000", perf);
    AddItem(&mParticleVBOMax, "ParticleVBOMax=", "2000", gl);
    // This key has no "=" in stored files; it is kept as it is.
    AddItem(&mParticleStaticBuffer, "ParticleStaticBuffer", "6000", gl);
    AddItem(&mRelativePath, "RelativePath=", "0", perf);
    AddItem(&mImageInterpTimeRemap, "ImageInterpTimeRemap=", "1", "");
    AddItem(&mReplacePathFrom, "ReplacePathFrom=", "C:", perf);
    AddItem(&mReplacePathTo, "ReplacePathTo=", "C:", perf);
    AddItem(&mParamForDebugInt, "ParamForDebugInt=", "1", perf);
    AddItem(&mToolTip, "ToolTip=", "1", "");
    // A project or configure file may carry any text here; the program reads
    // these rows only within what it can honour.
    mMemoryLimitMB.SetIntRange(0, 16LL << 20);
    // The upper bound is 1 << 20 = 1048576, a sixteenth of the one above; zero is outside this
    // range.
    mMemoryLimitTexMB.SetIntRange(1, 1LL << 20);
    mPrefetchLength.SetIntRange(0, kMaxPrefetchLength);
    // This row counts in thousands, so the default 20000 means 20000000 particles. The integer
    // division rounds down, which keeps the row times 1000 within kMaxCount.
    mParticleMax.SetIntRange(1, ParticleSnap_cls::kMaxCount / 1000);
    mParticleVBOMax.SetIntRange(1, ParticleSnap_cls::kMaxCount / 1000);
    mParticleStaticBuffer.SetIntRange(0, ParticleSnap_cls::kMaxCount / 1000);
}

wxWindow* Preference_cls::ShowWindow() {
    if (!mWindow) mWindow = new PreferenceGUI_cls(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    // A reused window may hold old values, so its pages are refreshed before it is shown.
    mWindow->RefreshPages("ALL");
    mWindow->Show();
    mWindow->Raise();
    return mWindow;
}

void Preference_cls::RefreshWindow(wxString name) {
    // With no window the request can be dropped, because ShowWindow refreshes all pages anyway.
    if (mWindow) mWindow->RefreshPages(name);
}
