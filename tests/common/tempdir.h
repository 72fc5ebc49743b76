#pragma once
// A fresh temporary folder per test, removed afterwards, and small file writers.
#include <string>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <zlib.h>

#include <cstdio>
#include <unistd.h>

namespace testutil {

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/morvalen-test-XXXXXX";
        const char* p = mkdtemp(tmpl);
        mPath = p ? p : "/tmp";
        mStartFolder = Cwd();
    }
    // Code under test may make the folder the working folder (saving a project
    // does); deleting it would leave the process without one, so the working
    // folder goes back to where it was first.
    ~TempDir() {
        const std::string cwd = Cwd();
        const bool inside = cwd == mPath || cwd.rfind(mPath + "/", 0) == 0;
        if (inside && !mStartFolder.empty() && chdir(mStartFolder.c_str()) != 0)
            std::fprintf(stderr, "cannot return to %s\n", mStartFolder.c_str());
        if (mPath != "/tmp") wxFileName::Rmdir(mPath, wxPATH_RMDIR_RECURSIVE);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return mPath + "/" + name; }
    const std::string& Root() const { return mPath; }

private:
    static std::string Cwd() {
        char buf[4096];
        return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
    }

    std::string mPath;
    std::string mStartFolder;
};

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return n == bytes.size();
}

inline bool WriteGzip(const std::string& path, const std::string& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb");
    if (!gz) return false;
    int n = bytes.empty() ? 0 : gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
    return n == static_cast<int>(bytes.size());
}

inline std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

} // namespace testutil
