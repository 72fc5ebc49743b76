#pragma once
#include "app/clsframeexcontroller.h"
#include "app/clspreferencegui.h"
#include "core/clsconflistcontainer.h"

// Steps read ahead of the shown one at most ("PrefetchLength=").
constexpr long long kMaxPrefetchLength = 1000;

// The program-wide preferences: one settings list named "Preference".
class Preference_cls : public FrameEXController_cls, public ConfListContainer_cls {
public:
    Preference_cls();
    ~Preference_cls() override;
    void RegisterItems();

    // Creates the preferences window on first use (over the application's
    // top window), re-reads its pages, shows and raises it.
    wxWindow* ShowWindow() override;
    void RefreshWindow(wxString name) override;

    ConfItem mGZQuality{ConfItemKind_Choice};
    ConfItem mShortcutTemplate{ConfItemKind_Choice};
    ConfItem mTextShortcutTemplate{ConfItemKind_Choice};
    ConfItem mGLDepthIndex{ConfItemKind_Choice};
    ConfItem mGLDepthMin{ConfItemKind_Real};
    ConfItem mGLDepthMax{ConfItemKind_Real};
    ConfItem mStrTest{ConfItemKind_Text};
    ConfItem mMemoryLimitMB{ConfItemKind_Int};
    ConfItem mMemoryLimitTexMB{ConfItemKind_Int};
    ConfItem mPrefetchLength{ConfItemKind_Int};
    ConfItem mParticleMax{ConfItemKind_Int};
    ConfItem mParticleVBOMax{ConfItemKind_Int};
    ConfItem mParticleStaticBuffer{ConfItemKind_Int};
    ConfItem mRelativePath{ConfItemKind_Bool};
    ConfItem mImageInterpTimeRemap{ConfItemKind_Bool};
    ConfItem mReplacePathFrom{ConfItemKind_Text};
    ConfItem mReplacePathTo{ConfItemKind_Text};
    ConfItem mParamForDebugInt{ConfItemKind_Int};
    ConfItem mToolTip{ConfItemKind_Bool};

    // The window while it exists; it clears this when it is destroyed.
    PreferenceGUI_cls* mWindow = nullptr;
};

// The program-wide preferences, owned by the program-wide objects.
inline Preference_cls* gPreference = nullptr;
