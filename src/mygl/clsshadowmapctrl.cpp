#include "mygl/clsshadowmapctrl.h"

ShadowMapCtrl_cls::ShadowMapCtrl_cls() {
    SetListName("ShadowMapCtrl_cls");
    const wxString tag = "VIEW3D::PROPERTY_RENDER";
    AddItem(&mUseShadowMap, "UseShadowMap=", "0", tag);
    AddItem(&mFixShadowMap, "FixShadowMap=", "0", tag);
    AddItem(&mBufferSizeIdx, "BufferSizeIdx=", "2", tag);
    AddItem(&mOrthoMapSize, "OrthoMapSize=", "15", tag);
    AddItem(&mClipMin, "ClipMin=", "0.01", tag);
    AddItem(&mClipMax, "ClipMax=", "100", tag);
}
