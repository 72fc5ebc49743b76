#pragma once
// One GL context for all GL tests of a run: a real canvas with a compatibility
// context under Xvfb, made on first use and kept to the end of the process.
// The entry points are loaded the way the first paint loads them.
#include <gtest/gtest.h>

#include <vector>

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/log.h>

#include "common/guitestutil.h"
#include "mygl/clsglextention.h"

namespace glfixture {

struct SharedContext {
    wxFrame* frame = nullptr;
    wxGLCanvas* canvas = nullptr;
    wxGLContext* context = nullptr;
    bool ok = false;
};

inline SharedContext& Shared() {
    static SharedContext s;
    return s;
}

// Makes the shared context current, creating it on first use.
inline bool MakeCurrent() {
    SharedContext& s = Shared();
    if (!s.frame) {
        s.frame = new wxFrame(nullptr, wxID_ANY, "gl tests", wxDefaultPosition, wxSize(128, 128));
        wxGLAttributes attrs;
        attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
        s.canvas = new wxGLCanvas(s.frame, attrs, wxID_ANY, wxDefaultPosition, wxSize(128, 128));
        s.frame->Show();
        testutil::PumpEvents(100);
        wxGLContextAttrs cattrs;
        cattrs.PlatformDefaults().CompatibilityProfile().EndList();
        s.context = new wxGLContext(s.canvas, nullptr, &cattrs);
        s.ok = s.context->IsOK() && s.canvas->SetCurrent(*s.context);
        if (s.ok) {
            LoadGLBufferEntryPoints();
            LoadGLEntryPoints(GLEntryPointsMissing);
        }
    }
    return s.ok && s.canvas->SetCurrent(*s.context);
}

// Drains pending GL errors so a test starts clean.
inline void ClearGLErrors() {
    while (::glGetError() != GL_NO_ERROR) {
    }
}

// A test with the shared context current and no GL error pending.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeCurrent());
        ClearGLErrors();
    }
};

// RGBA bytes of a rectangle of the framebuffer bound for reading.
inline std::vector<unsigned char> ReadRGBA(int x, int y, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ::glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Keeps every log record of its lifetime.
class LogCapture : public wxLog {
public:
    LogCapture() : previous(wxLog::SetActiveTarget(this)), level(wxLog::GetLogLevel()) {
        wxLog::SetLogLevel(wxLOG_Max);
    }
    ~LogCapture() override {
        wxLog::SetActiveTarget(previous);
        wxLog::SetLogLevel(level);
    }
    bool Contains(const wxString& s) const {
        for (const wxString& l : lines)
            if (l.Contains(s)) return true;
        return false;
    }
    std::vector<wxString> lines;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override {
        lines.push_back(msg);
    }

private:
    wxLog* previous;
    wxLogLevel level;
};

} // namespace glfixture
