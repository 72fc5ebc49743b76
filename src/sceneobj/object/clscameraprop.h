#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"

// The camera's view settings: field angle, orthographic size, tilt, clip
// range, frame switches, its own image size and the wide-angle buffer size.
class CameraProp_cls : public Attribute_cls {
public:
    CameraProp_cls(const wxString& ownerName, const wxString& className);
    ~CameraProp_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::ParamSet; }
    // The camera writes its sets in its own block.
    bool IsWrittenByObject() const override { return true; }

    // Refreshes the mirrors "AngleV=", "TiltAngle=", "ClipMin=", "ClipMax="
    // from their groups at t.
    void UpdateParamTexts(double t);

    // Whether a text is a usable value for a field that divides or sets a
    // view's extent ("AngleV=", "SizeOrthoV=", "Width=", "Height="): a finite
    // non-zero number. Other keys accept anything.
    static bool IsUsableFieldText(const wxString& key, const wxString& text);
    // Puts back the last usable value of every such field that holds an
    // unusable one (typed zero, NaN or infinity), with a log record each;
    // returns true when a field was put back.
    bool KeepUsableFields();

    ConfItem mPassepartout{ConfItemKind_Bool};
    ConfItem mCenterGuide{ConfItemKind_Bool};
    ConfItem mOverwriteGeometry{ConfItemKind_Bool};
    ConfItem mWidth{ConfItemKind_Int};
    ConfItem mHeight{ConfItemKind_Int};
    ConfItem mAngleV{ConfItemKind_Real};
    ConfItem mSizeOrthoV{ConfItemKind_Real};
    ConfItem mTiltAngle{ConfItemKind_Real};
    ConfItem mClipMin{ConfItemKind_Real};
    ConfItem mClipMax{ConfItemKind_Real};
    ConfItem mBufSizeIdx{ConfItemKind_Choice};

private:
    struct Guarded {
        ConfItem* item;
        wxString lastUsable;
    };
    Guarded mGuarded[4];
};
