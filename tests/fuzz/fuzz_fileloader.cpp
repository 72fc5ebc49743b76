// The whole-file loaders: every input is loaded as a plain file and as a
// ".gz" file. Plain loads must give the bytes exactly; the gzip loaders, with
// their different block sizes, must agree with each other, and a load cut
// after the first block must give a prefix of the whole load. The text
// loader alone refuses a line beyond the line limit of data texts: there the
// buffer loader reads what the text loader refuses.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <wx/string.h>

#include "core/clsfileloader.h"
#include "core/clsmemoryaccount.h"
#include "fileio/clsprojectwriter.h"
#include "fuzz/fuzzsupport.h"

namespace {

std::string Loaded(const std::unique_ptr<char[]>& buf, uint64_t length) {
    fuzz::Check(length >= 1 && buf[length - 1] == 0, "a loaded buffer lacks its final zero");
    return std::string(buf.get(), static_cast<size_t>(length - 1));
}

bool HasLineLongerThan(const std::string& bytes, uint64_t limit) {
    size_t start = 0;
    for (;;) {
        const size_t nl = bytes.find('\n', start);
        const size_t end = nl == std::string::npos ? bytes.size() : nl;
        if (end - start > limit) return true;
        if (nl == std::string::npos) return false;
        start = nl + 1;
    }
}

void CheckPlain(const std::string& bytes) {
    const std::string path = fuzz::Scratch().Path("input.dat");
    if (!testutil::WriteFile(path, bytes)) fuzz::Fail("cannot write the input file");
    const wxString name = wxString::FromUTF8(path);

    std::string text;
    fuzz::Check(LoadTextFile(text, name), "plain text load failed");
    fuzz::Check(text == bytes + std::string(1, '\0'), "plain text load changed the bytes");

    std::unique_ptr<char[]> buf;
    uint64_t length = 0;
    fuzz::Check(LoadFileBuffer(buf, name, length), "plain buffer load failed");
    fuzz::Check(Loaded(buf, length) == bytes, "plain buffer load changed the bytes");

    int32_t binaryLength = -1;
    std::unique_ptr<char[]> binary = ReadBinaryFile(name, binaryLength);
    fuzz::Check(binary && binaryLength == static_cast<int32_t>(bytes.size()) &&
                    std::memcmp(binary.get(), bytes.data(), bytes.size()) == 0 && binary[bytes.size()] == 0,
                "binary load changed the bytes");

    wxString lines;
    ReadTextFile(name, lines, false);
}

void CheckGzip(const std::string& bytes) {
    const std::string path = fuzz::Scratch().Path("input.dat.gz");
    if (!testutil::WriteFile(path, bytes)) fuzz::Fail("cannot write the input file");
    const wxString name = wxString::FromUTF8(path);

    std::string whole;
    const bool wholeOk = LoadTextFile(whole, name);
    std::unique_ptr<char[]> buf;
    uint64_t length = 0;
    const bool bufferOk = LoadFileBuffer(buf, name, length);
    if (bufferOk && !wholeOk)
        fuzz::Check(HasLineLongerThan(Loaded(buf, length), kDataLineBytes),
                    "the gzip text loader refused what the buffer loader read without a long line");
    else
        fuzz::Check(wholeOk == bufferOk, "the gzip loaders disagree on success");
    if (wholeOk) {
        fuzz::Check(!whole.empty() && whole.back() == '\0', "a gzip text load lacks its final zero");
        fuzz::Check(Loaded(buf, length) == whole.substr(0, whole.size() - 1),
                    "the gzip loaders disagree on bytes");
    }

    std::string head;
    if (LoadGzipTextFile(head, name, 0) && wholeOk) {
        fuzz::Check(!head.empty(), "a cut gzip load is empty");
        head.pop_back();
        fuzz::Check(whole.compare(0, head.size(), head) == 0, "a cut gzip load is no prefix of the whole");
    }
}

void WriteSeeds(const std::function<void(const std::string&)>& seed) {
    fuzz::Globals globals;
    const std::string project = BuildProjectText().utf8_string();
    const std::string path = fuzz::Scratch().Path("seed.gz");
    seed(project.substr(0, 512));
    // Lines at the text loaders' line limit and one byte beyond it.
    const std::string atLimit(static_cast<size_t>(kDataLineBytes), 'x');
    for (const std::string& text : {project, std::string(), std::string("short\n"), atLimit + "\nnext\n",
                                    "first\n" + atLimit + "y\n"}) {
        if (!testutil::WriteGzip(path, text)) fuzz::Fail("gzip seed");
        seed(testutil::ReadFile(path));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A small gzip may unfold up to the memory limit, and each input is loaded
    // several ways, some measuring before they fill: a limit well above the
    // longest line but far below the default keeps such an input within its
    // time, and the refusal at the limit is reached all the same.
    MemoryAccount::SetLimitForTesting(int64_t{128} << 20);
    return fuzz::Initialize(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::Bytes(data, size);
    CheckPlain(bytes);
    CheckGzip(bytes);
    return 0;
}
