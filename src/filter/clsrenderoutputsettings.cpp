#include "filter/clsrenderoutputsettings.h"

void RenderOutputSettings::Init() {
    ClearItems();
    SetListName("ImageOutput");
    const wxString page = "PropertyRender";
    const wxString viewPage = "VIEW3D::PropertyRender";
    AddItem(&mImageType, "ImageType=", "0", page);
    AddItem(&mImageAlpha, "ImageAlpha=", "0", page);
    AddItem(&mStereoOutput, "StereoOutput=", "0", page);
    AddItem(&mFileFormat, "FileFormat=", "preview.png", page);
    AddItem(&mWidth, "Width=", "640", viewPage);
    AddItem(&mHeight, "Height=", "360", viewPage);
    AddItem(&mSizeType, "SizeType=", "1", viewPage);
    AddItem(&mSizeIndex, "SizeIndex=", "6", viewPage);
    AddItem(&mRenderFromIn, "RenderFromIn=", "1", viewPage);
    mFileFormat.mFilePath = true;
}
