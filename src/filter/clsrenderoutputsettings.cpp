/*
 * Holds the preset image sizes and the render output settings, and checks size and file name
 * before output. The checks report in two ways: CheckOutputSize returns a message, empty when the
 * size is fine, while CheckOutputFolder logs the error and returns false. CheckOutputFolder also
 * sets the file sequence, so it has to succeed before that sequence reflects the current name.
 */
#include "filter/clsrenderoutputsettings.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "filter/clsimagesavejob.h"

ImageOutputPresets::ImageOutputPresets() {
    // Each row is one group with a common aspect ratio. Entry 0 is the custom size, marked by -1 x
    // -1.
    static const int32_t sizes[kGroups][kEntries][2] = {
        {{-1, -1}, {1024, 768}, {1600, 1200}, {1920, 1440}, {800, 600}, {640, 480}, {320, 240}},
        {{-1, -1}, {1920, 1080}, {3840, 2160}, {7680, 4320}, {1366, 768}, {960, 540}, {640, 360}},
        {{-1, -1}, {1024, 1024}, {1536, 1536}, {2048, 2048}, {4096, 4096}, {768, 768}, {512, 512}},
        {{-1, -1}, {2048, 1024}, {3072, 1536}, {4096, 2048}, {1536, 768}, {1024, 512}, {512, 256}},
    };
    for (int g = 0; g < kGroups; ++g)
        for (int e = 0; e < kEntries; ++e) {
            // Flattened group by group; Lookup must use the same index formula.
            widths[g * kEntries + e] = sizes[g][e][0];
            heights[g * kEntries + e] = sizes[g][e][1];
        }
}

// Leaves width and height untouched when it returns false. Entry 0 returns true with -1 x -1, so a
// caller must handle it before using the numbers as a size.
bool ImageOutputPresets::Lookup(int group, int entry, int32_t& width, int32_t& height) const {
    if (group < 0 || group >= kGroups || entry < 0 || entry >= kEntries) return false;
    width = widths[group * kEntries + entry];
    height = heights[group * kEntries + entry];
    return true;
}

wxString FormatImageSizePreset(const ImageOutputPresets& table, int group, int entry) {
    int32_t w = 0, h = 0;
    if (!table.Lookup(group, entry, w, h)) return wxString();
    // Tested after the lookup, so entry 0 of an unknown group gives an empty string, not "Custom".
    if (entry == 0) return _("Custom");
    return wxString::Format("%dx%d", w, h);
}

void RenderOutputSettings::Init() {
    // Empties the list first, so that a repeated Init does not add the same items twice.
    ClearItems();
    SetListName("ImageOutput");
    const wxString page = "PropertyRender";
    const wxString viewPage = "VIEW3D::PropertyRender";
    AddItem(&mImageType, "ImageType=", "0", page);
    AddItem(&mImageAlpha, "ImageAlpha=", "0", page);
    AddItem(&mStereoOutput, "StereoOutput=", "0", page);
    AddItem(&mFileFormat, "FileFormat=", "preview.png", page);
    // These defaults belong together: 640 x 360 is entry 6 of group 1 in the preset table.
    AddItem(&mWidth, "Width=", "640", viewPage);
    AddItem(&mHeight, "Height=", "360", viewPage);
    AddItem(&mSizeType, "SizeType=", "1", viewPage);
    AddItem(&mSizeIndex, "SizeIndex=", "6", viewPage);
    AddItem(&mRenderFromIn, "RenderFromIn=", "1", viewPage);
    mFileFormat.mFilePath = true;
    mWidth.SetIntRange(1, kMaxOutputSide);
    mHeight.SetIntRange(1, kMaxOutputSide);
}

wxString RenderOutputSettings::CheckOutputSize(int64_t width, int64_t height, int64_t glLimit) {
    // A GL limit of 0 or less counts as unknown and leaves kMaxOutputSide alone in force. A limit
    // of 4096 refuses a width of 5000.
    const int64_t limit = glLimit > 0 ? std::min<int64_t>(glLimit, kMaxOutputSide) : kMaxOutputSide;
    if (width >= 1 && height >= 1 && width <= limit && height <= limit) return wxString();
    return wxString::Format("The output size %lld x %lld cannot be rendered: each side must be 1 to %lld "
                            "pixels (the GL limit); nothing was rendered.",
                            static_cast<long long>(width), static_cast<long long>(height),
                            static_cast<long long>(limit));
}

bool RenderOutputSettings::IsValidFrameFormat(const wxString& path) {
    int conversions = 0;
    for (size_t i = 0; i < path.length(); ++i) {
        if (path[i] != '%') continue;
        size_t k = i + 1;
        while (k < path.length() && path[k] >= '0' && path[k] <= '9')
            ++k;
        // Only digits may stand between '%' and 'd'. "%04d" passes; "%-4d", "%%" and a '%' at the
        // end fail.
        if (k >= path.length() || path[k] != 'd') return false;
        ++conversions;
        i = k;
    }
    // No field is fine for a single image; "a%d_%d" has two and fails.
    return conversions <= 1;
}

bool RenderOutputSettings::CheckOutputFolder() {
    const wxString value = mFileFormat.mValue;
    if (!IsValidFrameFormat(value)) {
        wxLogError("The output name \"%s\" may hold one frame number (%%d or %%04d) and no other %% field.",
                   value);
        return false;
    }
    wxFileName name(value);
    // Makes a relative name absolute against the working folder. Environment variables are not
    // expanded.
    if (!name.IsAbsolute()) name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    const wxString full = name.GetFullPath();
    if (!OutputFolderExists(full)) {
        wxLogError("The output folder of \"%s\" does not exist.", full);
        return false;
    }
    // Reached only after both checks, so a refused name leaves the previous sequence in place.
    mFileSequence.SetFileName(full, 0);
    return true;
}
