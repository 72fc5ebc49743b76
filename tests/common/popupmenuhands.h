#pragma once
// The user's hands on popup menus: every menu that a window pops up is read
// as it opens (the labels the user sees) and then answered with the keys, as
// a user would: Down to the entry and Return, or Escape to close it. A menu
// the script does not answer is closed with Escape after a while, so that a
// test fails instead of waiting.
#include <ostream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "common/userhands.h"

namespace testutil {

class PopupMenuHands {
public:
    PopupMenuHands(wxWindow* owner, UserHands& hands) : mOwner(owner), mHands(hands) {
        mOwner->Bind(wxEVT_MENU_OPEN, &PopupMenuHands::OnMenuOpen, this);
        mCloser.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { mHands.Press(WXK_ESCAPE); });
    }
    ~PopupMenuHands() {
        mCloser.Stop();
        mOwner->Unbind(wxEVT_MENU_OPEN, &PopupMenuHands::OnMenuOpen, this);
    }
    // One item of a menu as it opened: its id and label (a separator has
    // the separator id and no label).
    struct Entry {
        int id;
        std::string label;
        bool operator==(const Entry& o) const { return id == o.id && label == o.label; }
    };

    PopupMenuHands(const PopupMenuHands&) = delete;
    PopupMenuHands& operator=(const PopupMenuHands&) = delete;

    // Opens a menu by clicking `button` and answers it and the menus it
    // leads to with `answers` in turn: the index of the entry to choose
    // (separators not counted), or -1 to close the menu. Returns the labels
    // of every menu that opened, in order.
    std::vector<std::vector<std::string>> Walk(wxWindow* button, const std::vector<int>& answers) {
        mAnswers = answers;
        mNext = 0;
        mSeen.clear();
        mSeenEntries.clear();
        mHands.Click(button);
        PumpUntil([this] { return mNext >= mAnswers.size(); }, 10000);
        PumpEvents(40);
        mCloser.Stop();
        return mSeen;
    }
    // Every item of every menu that opened in the last walk, separators
    // included, in order.
    const std::vector<std::vector<Entry>>& SeenEntries() const { return mSeenEntries; }

private:
    void OnMenuOpen(wxMenuEvent& event) {
        event.Skip();
        wxMenu* menu = event.GetMenu();
        if (!menu || mNext >= mAnswers.size()) return;
        std::vector<std::string> labels;
        std::vector<Entry> entries;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            std::string label(item->GetItemLabelText().utf8_str());
            if (!item->IsSeparator()) labels.push_back(label);
            entries.push_back({item->GetId(), std::move(label)});
        }
        mSeen.push_back(std::move(labels));
        mSeenEntries.push_back(std::move(entries));
        const int answer = mAnswers[mNext++];
        mCloser.StartOnce(10000);
        wxTheApp->CallAfter([this, answer] {
            if (answer < 0) {
                mHands.Press(WXK_ESCAPE);
                return;
            }
            for (int i = 0; i <= answer; ++i)
                mHands.Press(WXK_DOWN);
            mHands.Press(WXK_RETURN);
        });
    }

    wxWindow* mOwner;
    UserHands& mHands;
    wxTimer mCloser;
    std::vector<int> mAnswers;
    size_t mNext = 0;
    std::vector<std::vector<std::string>> mSeen;
    std::vector<std::vector<Entry>> mSeenEntries;
};

// How a test failure shows a menu item.
inline std::ostream& operator<<(std::ostream& out, const PopupMenuHands::Entry& item) {
    return out << item.id << " \"" << item.label << "\"";
}

} // namespace testutil
