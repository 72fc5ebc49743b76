/*
 * Pages completion candidates through a popup menu. Show stores the lists, the window and the
 * position and starts at page 0; ShowNextPage reuses them for the following page. Menu ids count
 * from the start of a page, so DisplayItemOfEntry adds mPageStart to reach the list index.
 */
#include "widgetctrl/text/clscompletionpopup.h"

#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "core/clscommandids.h"

CompletionPopup::CompletionPopup() = default;
CompletionPopup::~CompletionPopup() = default;

void CompletionPopup::Show(const wxArrayString& candidates, const wxArrayString& displayItems,
                           wxWindow* window) {
    mMenu = std::make_unique<wxMenu>();
    mPageStart = 0;
    mCandidates = candidates;
    mDisplayItems = displayItems;
    mWindow = window;
    for (size_t i = 0; i < kPageSize && i < mCandidates.size(); ++i) {
        wxString label = mCandidates[i];
        // Only the label loses its brackets: "GetShy()" shows as "GetShy", while mCandidates keeps
        // the full text.
        label.Replace("(", "");
        label.Replace(")", "");
        mMenu->Append(CommandId::kCompletionFirst + static_cast<int>(i), label);
    }
    if (mCandidates.size() > kPageSize) {
        mMenu->AppendSeparator();
        mMenu->Append(CommandId::kCompletionNext, _("Next"));
    }
    mPosition = window ? wxGetMousePosition() - window->GetScreenPosition() : wxPoint();
    Open();
}

void CompletionPopup::ShowNextPage() {
    mMenu = std::make_unique<wxMenu>();
    mPageStart += kPageSize;
    // Wraps round: 20 candidates give pages starting at 0, 9 and 18, and 27 turns back to 0.
    if (mPageStart >= mCandidates.size()) mPageStart = 0;
    for (size_t i = mPageStart; i < mPageStart + kPageSize && i < mCandidates.size(); ++i)
        mMenu->Append(CommandId::kCompletionFirst + static_cast<int>(i - mPageStart), mCandidates[i]);
    mMenu->AppendSeparator();
    mMenu->Append(CommandId::kCompletionNext, _("Next"));
    Open();
}

wxString CompletionPopup::DisplayItemOfEntry(int k) const {
    if (k < 0 || k >= static_cast<int>(kPageSize)) return wxString();
    const size_t i = mPageStart + static_cast<size_t>(k);
    return i < mDisplayItems.size() ? mDisplayItems[i] : wxString();
}

void CompletionPopup::Open() {
    // The menu stays owned by mMenu. The page state has to be set before this call, since a picked
    // id is resolved against mPageStart.
    if (mWindow) mWindow->PopupMenu(mMenu.get(), mPosition);
}
