#pragma once
#include <cstdint>
#include <memory>

#include <wx/string.h>
#include <wx/thread.h>

#include "filter/clsimagesavejob.h"

// Compression of the written EXR files.
enum EXRCompressionSelector {
    EXRCompression_ZIP = 0,
    EXRCompression_PIZ,
    EXRCompression_RLE,
    EXRCompression_PXR24
};

// What an EXR save thread writes. Pixels are floats, channels interleaved,
// rows bottom-up as OpenGL returns them; the job owns them.
struct HDRISaveJob {
    SaveSlotLink link;
    wxString path;
    FloatPixels pixels;
    int32_t sourceWidth = 0, sourceHeight = 0;
    int32_t outputWidth = 0, outputHeight = 0;
    int32_t channels = 3;
    int32_t floatOutput = 0;
    int32_t compression = EXRCompression_ZIP;
    // Depth terms of the projection the frame was drawn with.
    float projTerm14 = 0.0f, projTerm10 = 0.0f;
};

// A detached thread that writes one OpenEXR file and deletes itself. Errors
// of the EXR library are caught and logged; the pixels are freed and the
// slot's done flag is set in every case.
class ThreadHDRISave_cls : public wxThread {
public:
    explicit ThreadHDRISave_cls(SaveSlotLink link);
    ~ThreadHDRISave_cls() override;

    void SetJob(FloatPixels pixels, int32_t sourceWidth, int32_t sourceHeight, int32_t outputWidth,
                int32_t outputHeight, const wxString& path, int32_t channels, float projTerm14,
                float projTerm10);
    HDRISaveJob& Job() { return mJob; }

    // The layouts; each throws what the EXR library throws. Public so that
    // they can be run without a thread.
    static void WriteRgbaHalf(const HDRISaveJob& job);
    static void WriteRgbFloat(const HDRISaveJob& job);
    static void WriteHalfY(const HDRISaveJob& job);
    static void WriteDepthY(const HDRISaveJob& job);
    // Runs the writer the job asks for; false (logged) when it failed.
    static bool WriteJob(const HDRISaveJob& job);

protected:
    ExitCode Entry() override;

private:
    HDRISaveJob mJob;
    int64_t mStartNanos = 0;
};
