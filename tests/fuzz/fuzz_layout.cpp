// The layout text of the splittable panel tree, read by the real tree in a
// real window (run under Xvfb): a text read into a fresh frame is written,
// read into another fresh frame and written again; the two texts must be
// identical. Panels are the test kinds, whose settings read as lists.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/string.h>

#include "fuzz/fuzzsupport.h"
#include "gui/paneltestsupport.h"

namespace {

// Deeper trees than this are refused by the layout reader itself; the
// fuzzer does not build them.
constexpr int kMaxSplits = 64;

class FuzzApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Frames of one input, deleted with their trees when it is done.
class Frames {
public:
    ~Frames() {
        for (testpanels::TestFrame* f : mFrames)
            delete f;
        wxTheApp->ProcessPendingEvents();
    }
    testpanels::TestFrame* New() {
        mFrames.push_back(new testpanels::TestFrame(wxSize(800, 600)));
        return mFrames.back();
    }

private:
    std::vector<testpanels::TestFrame*> mFrames;
};

void WriteSeeds(const std::function<void(const std::string&)>& seed) {
    Frames frames;
    testpanels::TestFrame* f = frames.New();
    f->SinglePanel("VIEW3D");
    seed(f->WriteLayoutText().utf8_string());
    f->ReadLayoutText(
        "SplittableWindow::SeparatePanel::V::400\nPanelA\nSplittableWindow::SeparatePanel::H::300\n"
        "PanelA\nSplittableWindow::Panel\nwxPanelEX::VIEW3D\nSplittableWindow::Close\n"
        "PanelB\nSplittableWindow::Panel\nwxPanelEX::TIMELINE\nSplittableWindow::Close\n"
        "SplittableWindow::Close\nPanelB\nSplittableWindow::Panel\nwxPanelEX::OUTLINER\n"
        "SplittableWindow::Close\nSplittableWindow::Close\n");
    // The tree as the writer puts it, settings lists included.
    seed(f->WriteLayoutText().utf8_string());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz_layout";
    static char* argv[] = {name, nullptr};
    std::setlocale(LC_NUMERIC, "C");
    wxApp::SetInstance(new FuzzApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        fuzz::Fail("the GUI library did not start (no display?)");
    wxSetAssertHandler(fuzz::AbortOnAssert);
    delete wxLog::SetActiveTarget(new fuzz::SilentLog);
    static fuzz::Globals globals;
    testpanels::RegisterTestKinds();
    fuzz::MaybeWriteSeeds(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    if (text.empty() && size) return 0;
    if (text.Freq('\n') > 2000 || CountOccurrences(text, "SeparatePanel") > kMaxSplits) return 0;
    Frames frames;
    testpanels::TestFrame* f = frames.New();
    f->ReadLayoutText(text);
    const wxString first = f->WriteLayoutText();
    testpanels::TestFrame* g = frames.New();
    g->ReadLayoutText(first);
    const wxString second = g->WriteLayoutText();
    if (first != second) {
        fuzz::FailWithTexts(first, second, "layout write -> read -> write is not a fixed point");
    }
    return 0;
}
