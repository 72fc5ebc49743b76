// Panels and owner-drawn windows are painted from their background colour
// alone and take no toolkit style of their own: each such style hangs a
// handler on the display's shared style, and every window that closes scans
// all of them, so closing many panels would grow with the square of their
// count. The test watches which style contexts receive a style while the
// main window opens its panels.
#include <set>
#include <typeinfo>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <wx/panel.h>

#include "common/mainwindowfixture.h"

namespace {

std::set<void*>* gStyledContexts = nullptr; // recording while set

void* StyleContextOf(void* widget) {
    using Fn = void* (*)(void*);
    static const Fn get = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_style_context"));
    return widget && get ? get(widget) : nullptr;
}

} // namespace

// Stands between the GUI library and the toolkit for the whole test program;
// passes every call on.
extern "C" void gtk_style_context_add_provider(void* context, void* provider, unsigned priority) {
    using Fn = void (*)(void*, void*, unsigned);
    static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "gtk_style_context_add_provider"));
    if (gStyledContexts) gStyledContexts->insert(context);
    next(context, provider, priority);
}

namespace {

class DrawnBackgroundTest : public testutil::MainWindowFixture {
protected:
    void TearDown() override {
        gStyledContexts = nullptr;
        MainWindowFixture::TearDown();
    }
    static void Collect(wxWindow* w, std::vector<wxWindow*>& out) {
        out.push_back(w);
        for (wxWindow* child : w->GetChildren())
            Collect(child, out);
    }
    bool HasOwnStyle(wxWindow* w) const {
        for (void* widget : {static_cast<void*>(w->m_widget), static_cast<void*>(w->m_wxwindow)})
            if (void* context = StyleContextOf(widget))
                if (styled.count(context)) return true;
        return false;
    }
    std::set<void*> styled;
};

TEST_F(DrawnBackgroundTest, PanelsOfTheStartLayoutTakeNoStyleOfTheirOwn) {
    gStyledContexts = &styled;
    StartFrame();
    const char* const kinds[] = {"VIEW3D", "TIMELINE", "OUTLINER", "PROPERTY"};
    ASSERT_TRUE(testutil::PumpUntil([&] {
        for (const char* k : kinds)
            if (!FindPanel<wxWindow>(k)) return false;
        return true;
    }));
    testutil::PumpEvents(30);
    ASSERT_FALSE(styled.empty()) << "the toolkit's style calls are not seen";
    for (const char* k : kinds) {
        std::vector<wxWindow*> windows;
        Collect(FindPanel<wxWindow>(k), windows);
        int panels = 0;
        for (wxWindow* w : windows) {
            if (!dynamic_cast<wxPanel*>(w)) continue;
            ++panels;
            EXPECT_FALSE(HasOwnStyle(w)) << k << ": " << w->GetClassInfo()->GetClassName() << " \""
                                         << w->GetName() << "\" " << typeid(*w).name();
        }
        EXPECT_GT(panels, 3) << k;
    }
}

} // namespace
