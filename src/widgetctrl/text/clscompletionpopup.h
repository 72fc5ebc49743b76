#pragma once
// The popup menu that offers completion candidates, nine a page: ids 6062 to
// 6070 are the entries of the page on show, 6061 is "Next". The owning panel
// handles the ids and reads the lists, which live until the next show.
#include <memory>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>

class wxMenu;
class wxWindow;

class CompletionPopup {
public:
    static constexpr size_t kPageSize = 9;

    CompletionPopup();
    ~CompletionPopup();
    CompletionPopup(const CompletionPopup&) = delete;
    CompletionPopup& operator=(const CompletionPopup&) = delete;

    // Opens the first page over the window at the mouse pointer.
    void Show(const wxArrayString& candidates, const wxArrayString& displayItems, wxWindow* window);
    // Opens the next page (after the last, the first again) where the first opened.
    void ShowNextPage();
    // The display item of entry k of the page on show; empty when there is none.
    wxString DisplayItemOfEntry(int k) const;

    const wxArrayString& GetCandidates() const { return mCandidates; }
    size_t GetPageStart() const { return mPageStart; }
    // The menu last shown (it stays until the next show), or null.
    const wxMenu* GetMenu() const { return mMenu.get(); }

private:
    void Open();

    std::unique_ptr<wxMenu> mMenu;
    wxWindow* mWindow = nullptr; // not owned
    wxPoint mPosition;
    size_t mPageStart = 0;
    wxArrayString mCandidates;
    wxArrayString mDisplayItems;
};
