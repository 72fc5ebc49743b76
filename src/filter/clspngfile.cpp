#include "filter/clspngfile.h"

#include <sys/types.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/string.h>

#include "core/clsfileloader.h"

namespace {
// Larger images than this are refused before anything is allocated: the GUI
// library's image holds at most 2^31 bytes per buffer.
constexpr uint64_t kMaxImageBytes = 0x7fffffffULL;
// Deflate expands data at most about 1032 times, so a file cannot hold more
// image data than that many times its own remaining bytes. A header claiming
// more is refused before anything is allocated for it.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Bytes from the current position to the end of the file; -1 when the stream
// cannot tell (a pipe).
int64_t RemainingBytes(std::FILE* file) {
    const off_t pos = ftello(file);
    if (pos < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(file);
    if (fseeko(file, pos, SEEK_SET) != 0 || end < pos) return -1;
    return static_cast<int64_t>(end - pos);
}

struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    ~ReadState() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
    }
};

void ErrorExit(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

// Reads the rows into raw (allocated with malloc by the caller). Kept apart
// from the C++ objects so the long jump of a libpng error passes no destructor.
bool ReadRows(png_structp png, unsigned char* raw, png_uint_32 height, size_t stride) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, raw + static_cast<size_t>(y) * stride, nullptr);
    return true;
}

bool ReadHeader(png_structp png, png_infop info, std::FILE* file) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_sig_bytes(png, 4);
    png_read_info(png, info);
    return true;
}

bool ApplyTransforms(png_structp png, png_infop info, int colourType, int bitDepth) {
    if (setjmp(png_jmpbuf(png))) return false;
    (void)bitDepth;
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    png_read_update_info(png, info);
    return true;
}
} // namespace

bool PNGFile_cls::ReadPNGFile(std::FILE* file, wxImage& imageA, wxImage& imageB) const {
    imageA.Destroy();
    imageB.Destroy();
    if (!file) return false;
    unsigned char sig[4];
    if (std::fread(sig, 1, 4, file) != 4 || png_sig_cmp(sig, 0, 4) != 0) return false;
    const int64_t fileBytes = RemainingBytes(file);

    ReadState st;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorExit, IgnoreWarning);
    if (!st.png) return false;
    st.info = png_create_info_struct(st.png);
    st.endInfo = png_create_info_struct(st.png);
    if (!st.info || !st.endInfo) return false;
    if (!ReadHeader(st.png, st.info, file)) return false;

    const png_uint_32 width = png_get_image_width(st.png, st.info);
    const png_uint_32 height = png_get_image_height(st.png, st.info);
    const int bitDepth = png_get_bit_depth(st.png, st.info);
    const int colourType = png_get_color_type(st.png, st.info);
    const int interlace = png_get_interlace_type(st.png, st.info);
    if (interlace != PNG_INTERLACE_NONE) return false;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // A palette holds colours, not grey levels: expand it. With a
        // transparency table the colours gain alpha, which the GUI library's
        // loader keeps; leave those files to it.
        if (png_get_valid(st.png, st.info, PNG_INFO_tRNS)) return false;
    } else if (bitDepth != 8 && bitDepth != 16) {
        return false;
    }
    // Rows as stored (before palette expansion), each with its filter byte.
    const uint64_t storedBytes = (static_cast<uint64_t>(png_get_rowbytes(st.png, st.info)) + 1) * height;
    if (!ApplyTransforms(st.png, st.info, colourType, bitDepth)) return false;
    const int channels = png_get_channels(st.png, st.info);
    const int depth = png_get_bit_depth(st.png, st.info);
    if (channels != 1 && channels != 3) return false;
    if (depth != 8 && depth != 16) return false;

    const uint64_t bytesPerSample = static_cast<uint64_t>(depth / 8);
    const uint64_t rawBytes = static_cast<uint64_t>(width) * height * channels * bytesPerSample;
    const uint64_t rgbBytes = static_cast<uint64_t>(width) * height * 3;
    if (width == 0 || height == 0 || rawBytes > kMaxImageBytes * 2 || rgbBytes > kMaxImageBytes) {
        wxLogWarning("PNG image of %u x %u pixels is too large to read", static_cast<unsigned>(width),
                     static_cast<unsigned>(height));
        return false;
    }
    if (fileBytes >= 0 && storedBytes / kMaxDeflateRatio > static_cast<uint64_t>(fileBytes)) {
        wxLogWarning("PNG image of %u x %u pixels claims more image data than the file holds",
                     static_cast<unsigned>(width), static_cast<unsigned>(height));
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * channels * bytesPerSample;
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(rawBytes)));
    if (!raw) return false;
    if (!ReadRows(st.png, raw, height, stride)) {
        std::free(raw);
        return false;
    }
    const size_t pixels = static_cast<size_t>(width) * height;
    // wxImage takes buffers from malloc over.
    unsigned char* a = static_cast<unsigned char*>(std::malloc(pixels * 3));
    unsigned char* b = depth == 16 ? static_cast<unsigned char*>(std::malloc(pixels * 3)) : nullptr;
    if (!a || (depth == 16 && !b)) {
        std::free(raw);
        std::free(a);
        std::free(b);
        return false;
    }
    if (depth == 8) {
        for (size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c)
                a[i * 3 + c] = raw[i * channels + (channels == 1 ? 0 : c)];
    } else {
        // Samples stand big-endian in the file: high byte first.
        for (size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) {
                const unsigned char* v = raw + (i * channels + (channels == 1 ? 0 : c)) * 2;
                a[i * 3 + c] = v[0];
                b[i * 3 + c] = v[1];
            }
    }
    std::free(raw);
    imageA.Create(static_cast<int>(width), static_cast<int>(height), a, false);
    if (b) imageB.Create(static_cast<int>(width), static_cast<int>(height), b, false);
    return true;
}

namespace {
struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteState() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// Where libpng's output goes: the sink of the save in progress.
struct WriteTarget {
    const SaveSink* sink = nullptr;
};

void WriteToSink(png_structp png, png_bytep data, size_t length) {
    const auto* target = static_cast<const WriteTarget*>(png_get_io_ptr(png));
    // Stops the encoder at once; the save reports the write error.
    if (!(*target->sink)(data, length)) png_error(png, "write failed");
}
void FlushNothing(png_structp) {}

bool WriteImage(png_structp png, png_infop info, WriteTarget* target, png_bytepp rows, png_uint_32 w,
                png_uint_32 h) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, target, WriteToSink, FlushNothing);
    png_set_IHDR(png, info, w, h, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}
} // namespace

bool PNGFile_cls::WritePNG16File(const wxString& path, const uint16_t* samples, int32_t width, int32_t height,
                                 int flip) const {
    if (!samples || width <= 0 || height <= 0) return false;
    if (static_cast<uint64_t>(width) * 6 > 0x7fffffffULL) return false;
    WriteState st;
    st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorExit, IgnoreWarning);
    if (!st.png) return false;
    st.info = png_create_info_struct(st.png);
    if (!st.info) return false;
    png_bytepp rows = static_cast<png_bytepp>(std::calloc(static_cast<size_t>(height), sizeof(png_bytep)));
    bool ok = rows != nullptr;
    const size_t rowSamples = static_cast<size_t>(width) * 3;
    for (int32_t y = 0; ok && y < height; ++y) {
        rows[y] = static_cast<png_bytep>(std::malloc(rowSamples * 2));
        if (!rows[y]) {
            ok = false;
            break;
        }
        const int32_t src = flip == 1 ? height - 1 - y : y;
        const uint16_t* in = samples + static_cast<size_t>(src) * rowSamples;
        // PNG stores 16-bit samples big-endian, whatever the machine's order.
        for (size_t i = 0; i < rowSamples; ++i) {
            rows[y][i * 2] = static_cast<png_byte>(in[i] >> 8);
            rows[y][i * 2 + 1] = static_cast<png_byte>(in[i] & 0xff);
        }
    }
    if (ok)
        ok = WriteFileAtomically(path, [&](const SaveSink& sink) {
            WriteTarget target{&sink};
            return WriteImage(st.png, st.info, &target, rows, static_cast<png_uint_32>(width),
                              static_cast<png_uint_32>(height));
        });
    if (rows) {
        for (int32_t y = 0; y < height; ++y)
            std::free(rows[y]);
        std::free(rows);
    }
    return ok;
}
