/*
 * Fills a page's copy from the entry and hands the edits back to it. The animated values come from
 * GetDrawValues at the current time, so the page shows the numbers the drawing would use at that
 * moment.
 */
#include "modifier/clsparticletweakpanel.h"

#include <wx/string.h>

#include "core/clsrequire.h"
#include "modifier/clsparticletweak.h"
#include "param/clstimectrl.h"

ParticleTweakPanel_cls::ParticleTweakPanel_cls(ParticleTweak_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    const wxString tag = entry.mStoreValue.mRefreshTag;
    AddItem(&mBillboardRotOrder, "BillboardRotOrder=", "0", tag);
    AddItem(&mStoreValue, "StoreValue=", "0", tag);
    AddItem(&mStoreIDLongLong, "StoreIDLongLong=", "0", tag);
    AddItem(&mTexAtrasX, "TexAtrasX=", "1", tag);
    AddItem(&mTexAtrasY, "TexAtrasY=", "1", tag);
    // The angles have no key and are not registered through AddItem, so RefreshValues and the
    // entry's ApplyPanelValues have to handle them by hand.
    for (ConfItem& angle : mFocus)
        angle.SetKeyAndValue("", "0");
    AddItem(&mShadowClipMax, "ShadowClipMax=", "-1", "");
    RefreshValues();
}

ParticleTweakPanel_cls::~ParticleTweakPanel_cls() = default;

void ParticleTweakPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    const ParticleTweakDraw now = mEntry.GetDrawValues(t);
    // FromCDouble writes a decimal point in every locale.
    for (int i = 0; i < 3; ++i)
        mFocus[i].SetValue(wxString::FromCDouble(now.focus[i], 6));
    mShadowClipMax.SetValue(wxString::FromCDouble(now.shadowClip, 6));
}

void ParticleTweakPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
