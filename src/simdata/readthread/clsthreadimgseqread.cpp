/*
 * Fills the step's voxel buffer from one image file per z slice, in ascending z. ReadSlices takes
 * each file name from naming, compares the size stated in the header, decodes with LoadSlice, then
 * checks the decoded size and depth before copying. The first slice that fails a check ends the
 * read with a warning; slices already copied stay in the buffer and later ones are not touched
 * here.
 */
#include "simdata/readthread/clsthreadimgseqread.h"

#include <cstdio>

#include <wx/image.h>
#include <wx/wfstream.h>
#include <wx/log.h>

#include "core/clsconflistcontainer.h"
#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "filter/clspngfile.h"
#include "filter/clsstatedimagesize.h"
#include "simdata/clsvolumesnap.h"

ThreadImgSeqRead::ThreadImgSeqRead(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy)
    : VolumeReadBase_cls(record, std::move(formatCopy)), sliceStepIndex(record.sliceStepIndex) {
    naming.Assign(record.sliceNaming);
}

bool ThreadImgSeqRead::LoadSlice(const wxString& name, wxImage& high, wxImage& low) {
    high = wxImage();
    low = wxImage();
    std::FILE* f = OpenFileForReading(name);
    if (!f) return false;
    PNGFile_cls png;
    // A failed PNG read has moved the file position, so the file is rewound for the general
    // loaders; if that fails too, high decides the result.
    if (png.ReadPNGFile(f, high, low) || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return high.IsOk();
    }
    // Drops anything the failed PNG read left. An empty low is what marks the slice as 8-bit for
    // ReadSlices.
    high = wxImage();
    low = wxImage();
    wxLogNull quiet;          // the caller logs the slice that stops the read
    wxFFileInputStream in(f); // takes the file and closes it
    return high.LoadFile(in, wxBITMAP_TYPE_ANY) && high.IsOk();
}

bool ThreadImgSeqRead::ReadStatedSlice(const wxString& name, int64_t& width, int64_t& height) {
    std::FILE* f = OpenFileForReading(name);
    if (!f) return false;
    StatedImageSize stated;
    const bool known = ReadStatedImageSize(f, stated);
    std::fclose(f);
    if (!known) return false;
    width = stated.width;
    height = stated.height;
    return true;
}

void ThreadImgSeqRead::ReadSlices() {
    naming.CalcMaxOffsetZ(sliceStepIndex);
    const int32_t count = naming.mFileCountZ;
    const size_t w = static_cast<size_t>(nx), h = static_cast<size_t>(ny);
    for (int32_t z = 0; z < nz && z < count; ++z) {
        const wxString name = naming.GetFileName(sliceStepIndex, z, wxString());
        // A slice is measured by the size it states before it is decoded: one
        // that states a huge size would otherwise be unpacked only to be refused.
        int64_t statedW = 0, statedH = 0;
        // A file that states no size passes here and is judged by its decoded size below.
        if (ReadStatedSlice(name, statedW, statedH) && (statedW != nx || statedH != ny)) {
            wxLogWarning("Volume slice %s is %lld x %lld, not %d x %d; slices from %d on are not read",
                         RecordText::Path(name), static_cast<long long>(statedW),
                         static_cast<long long>(statedH), nx, ny, z);
            return;
        }
        wxImage high, low;
        if (!LoadSlice(name, high, low)) {
            wxLogWarning("Volume slice %s cannot be read; slices from %d on are not read",
                         RecordText::Path(name), z);
            return;
        }
        if (high.GetWidth() != nx || high.GetHeight() != ny) {
            wxLogWarning("Volume slice %s is %d x %d, not %d x %d; slices from %d on are not read",
                         RecordText::Path(name), high.GetWidth(), high.GetHeight(), nx, ny, z);
            return;
        }
        const bool slice16 = low.IsOk();
        // Exactly the matching buffer must exist: a 16-bit slice needs data16, an 8-bit one needs
        // data8 with data16 null.
        if (slice16 != (data16 != nullptr) || (!slice16 && !data8)) {
            wxLogWarning("Volume slice %s is %d-bit, unlike the first slice; slices from %d on are not read",
                         RecordText::Path(name), slice16 ? 16 : 8, z);
            return;
        }
        const unsigned char* a = high.GetData();
        const unsigned char* b = slice16 ? low.GetData() : nullptr;
        const size_t slice = static_cast<size_t>(z) * w * h;
        for (size_t j = 0; j < h; ++j) {
            // Flips the rows: with w = 5, h = 4 and z = 2, slice is 40, so image row 0 lands at 55
            // and row 3 at 40.
            const size_t row = slice + (h - 1 - j) * w;
            for (size_t i = 0; i < w; ++i) {
                // wxImage holds three bytes per pixel; only the first, red, is used. For 16 bits,
                // high 18 and low 52 give 18 * 256 + 52 = 4660.
                const size_t p = 3 * (j * w + i);
                if (slice16)
                    data16[row + i] = static_cast<uint16_t>(a[p] * 256 + b[p]);
                else
                    data8[row + i] = a[p];
            }
        }
    }
}
