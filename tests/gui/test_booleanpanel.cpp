// The property rows of the particle and volume booleans: both forms build in
// a window, and the range, radius and object lines follow the shape.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "common/globalsfixture.h"
#include "modifier/clsbooleanmodifier.h"
#include "modifier/clsbooleanmodifierpanel.h"
#include "panel/clsmodifierrows.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/clssceneobj.h"

namespace {

// Builds the boolean property rows for the particle and the volume form in a real frame, then
// steps the shape value and checks which rows are visible. Each step sets the shape on the page,
// calls Update, and looks at the controls of the affected rows.
class BooleanPanelTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "booleans", wxDefaultPosition, wxSize(500, 900));
        frame->Show();
    }
    void TearDown() override {
        delete frame;
        GlobalsFixture::TearDown();
    }
    // A row counts as shown if at least one of its controls is. IsShown reads the control's own
    // flag, whatever the state of its parents.
    static bool Shown(MultiInputPanel_cls& panel, int row) {
        for (wxWindow* w : panel.GetRow(row).Controls())
            if (w->IsShown()) return true;
        return false;
    }
    wxFrame* frame = nullptr;
};

TEST_F(BooleanPanelTest, RowsFollowTheShapeInBothForms) {
    for (const char* form : {"ParticleBoolean_cls", "VolumeBoolean_cls"}) {
        SCOPED_TRACE(form);
        BooleanModifier_cls entry(form, "Boolean", "P");
        BooleanModifierPanel_cls page(entry);
        const SceneObj_cls object(nullptr);
        BooleanRows rows;
        MultiInputPanel_cls* panel = rows.Build(page, frame, object);
        ASSERT_NE(panel, nullptr);
        // The order matters: each shape needs a different set of rows from the one before, so
        // Update has something to change each time. From 1 to 2 the radius goes; from 2 to 0 the
        // ranges appear and the object line goes.
        const struct {
            int shape;
            bool ranges, radius, object;
        } cases[] = {{1, false, true, true}, {2, false, false, true}, {0, true, false, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.shape);
            page.mBooleanShape.SetInt(c.shape);
            EXPECT_TRUE(rows.Update(page, *panel, object));
            // Visits offsets 1, 4 and 7 from mRangeRow.
            for (int r = 1; r < 9; r += 3) // the first input of each range line
                EXPECT_EQ(Shown(*panel, rows.mRangeRow + r), c.ranges);
            EXPECT_EQ(Shown(*panel, rows.mRadiusRow), c.radius);
            EXPECT_EQ(Shown(*panel, rows.mObjectRow + 2), c.object);
            EXPECT_FALSE(rows.Update(page, *panel, object)); // nothing more to change
        }
    }
}

} // namespace
