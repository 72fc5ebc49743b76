// PNG reading: any bytes through the program's own PNG reader. A 16-bit file
// that reads is written again with the program's 16-bit writer and read back;
// both reads must give the same samples.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "common/pngfixtures.h"
#include "filter/clspngfile.h"
#include "fuzz/fuzzsupport.h"

namespace {

// Larger images are only read, not written back.
constexpr size_t kMaxRoundTripPixels = 1 << 16;

// Reads a PNG from memory into two images; for a 16-bit file, a takes the high byte of each sample
// and b the low byte. The stream is opened for reading only, so the const_cast lets nothing write
// to bytes. If the stream cannot be opened, the result is false with both images untouched, which
// the caller handles like a refused file.
bool ReadBytes(const std::string& bytes, wxImage& a, wxImage& b) {
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!f) return false;
    const bool ok = PNGFile_cls().ReadPNGFile(f, a, b);
    std::fclose(f);
    return ok;
}

// The sizes are compared first because std::equal takes its length from x alone and would run past
// a smaller y. Three bytes per pixel are compared; an alpha channel is not.
bool SameSamples(const wxImage& x, const wxImage& y) {
    if (x.GetWidth() != y.GetWidth() || x.GetHeight() != y.GetHeight()) return false;
    const size_t n = static_cast<size_t>(x.GetWidth()) * static_cast<size_t>(x.GetHeight()) * 3;
    return std::equal(x.GetData(), x.GetData() + n, y.GetData());
}

void WriteSeeds(const std::function<void(const std::string&)>& seed) {
    const std::string path = fuzz::Scratch().Path("seed.png");
    // The program's own 16-bit writer, straight and flipped.
    std::vector<uint16_t> samples(3 * 3 * 2);
    // Eighteen samples, for 3 by 2 pixels of three channels. 4099 is 0x1003, so high and low bytes
    // differ: sample 1 is 0x1003, and sample 16 wraps round to 0x0030.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(i * 4099u);
    for (int flip : {0, 1}) {
        if (!PNGFile_cls().WritePNG16File(path, samples.data(), 3, 2, flip)) fuzz::Fail("16-bit seed");
        // The contents are taken at once, since the next write reuses the same path.
        seed(testutil::ReadFile(path));
    }
    // Files of the other colour types the reader takes or refuses.
    struct Kind {
        int depth, colour;
        bool interlaced;
        // Samples stored per pixel; a palette image stores one index, hence 1.
        int channels;
    };
    const Kind kinds[] = {{8, PNG_COLOR_TYPE_GRAY, false, 1},      {16, PNG_COLOR_TYPE_GRAY, false, 1},
                          {8, PNG_COLOR_TYPE_RGB, false, 3},       {8, PNG_COLOR_TYPE_PALETTE, false, 1},
                          {8, PNG_COLOR_TYPE_RGB_ALPHA, false, 4}, {8, PNG_COLOR_TYPE_RGB, true, 3},
                          {4, PNG_COLOR_TYPE_GRAY, false, 1}};
    for (const Kind& k : kinds) {
        pngfixture::ImageFormat s;
        s.width = 3;
        s.height = 2;
        s.bitDepth = k.depth;
        s.colourType = k.colour;
        s.interlaced = k.interlaced;
        if (k.colour == PNG_COLOR_TYPE_PALETTE) s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        // Rounded up to whole bytes: three 4-bit grey pixels are 12 bits and take 2 bytes, three
        // 8-bit RGB pixels take 9.
        const size_t rowBytes = (static_cast<size_t>(s.width) * k.channels * k.depth + 7) / 8;
        std::vector<std::vector<png_byte>> rows(2, std::vector<png_byte>(rowBytes));
        // Palette rows stay within 0 to 2 because the palette has three entries. Other values may
        // wrap at 256, which is harmless for sample data.
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t i = 0; i < rowBytes; ++i)
                rows[y][i] =
                    static_cast<png_byte>(k.colour == PNG_COLOR_TYPE_PALETTE ? (i + y) % 3 : 40 * i + y);
        if (!pngfixture::Write(path, s, rows)) fuzz::Fail("fixture seed");
        seed(testutil::ReadFile(path));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::Initialize(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wxImage a, b;
    if (!ReadBytes(fuzz::Bytes(data, size), a, b)) {
        // A refusal has to leave both images unset, even when it comes partway through the file.
        fuzz::Check(!a.IsOk() && !b.IsOk(), "a refused file left an image behind");
        return 0;
    }
    fuzz::Check(a.IsOk() && a.GetWidth() > 0 && a.GetHeight() > 0, "a read file gave no image");
    // Without a second image there are no low bytes to rebuild 16-bit samples from, so the input
    // ends here.
    if (!b.IsOk()) return 0;
    // Widened before multiplying, so that large dimensions do not overflow int.
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(a.GetHeight());
    if (pixels > kMaxRoundTripPixels) return 0;

    std::vector<uint16_t> samples(pixels * 3);
    // Joins the two halves again: 0x12 in a and 0x34 in b give 0x1234.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(a.GetData()[i] << 8 | b.GetData()[i]);
    const std::string path = fuzz::Scratch().Path("again.png");
    // Written unflipped, because the comparison below goes byte by byte and needs the rows in
    // their first order.
    fuzz::Check(PNGFile_cls().WritePNG16File(path, samples.data(), a.GetWidth(), a.GetHeight(), 0),
                "16-bit write failed");
    // New images, so nothing from the first read can make the comparison pass.
    wxImage a2, b2;
    fuzz::Check(ReadBytes(testutil::ReadFile(path), a2, b2), "a written file does not read");
    fuzz::Check(SameSamples(a, a2) && SameSamples(b, b2), "16-bit samples changed through write and read");
    return 0;
}
