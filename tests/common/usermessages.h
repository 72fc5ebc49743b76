#pragma once
// What the program tells or asks the user, taken by the test instead of a
// message box. While a UserMessages lives it is the user-message sink; the
// sink installed before comes back when it goes, so they nest (last made,
// first gone), unless the program removed its sinks meanwhile (it quit). A
// text it does not take, and a question when it does not answer, goes on to
// the test sink made before it.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/clsusermessage.h"

namespace testutil {

// Final: owned through unique_ptr while the sink interface has a protected,
// non-virtual destructor.
class UserMessages final : public UserMessage::Sink {
public:
    using Filter = std::function<bool(UserMessage::Kind kind, const wxString& title, const wxString& text)>;
    using TellFn = std::function<void(UserMessage::Kind kind, const wxString& title, const wxString& text)>;
    using AskFn = std::function<UserMessage::Answer(const UserMessage::Question& question)>;

    UserMessages() : mPrevious(UserMessage::SetSink(this)) {}
    ~UserMessages() {
        if (UserMessage::GetSink() == this) UserMessage::SetSink(mPrevious);
    }
    UserMessages(const UserMessages&) = delete;
    UserMessages& operator=(const UserMessages&) = delete;

    struct Told {
        UserMessage::Kind kind;
        wxString title;
        wxString text;
    };

    // Texts may be told from worker threads.
    void Tell(UserMessage::Kind kind, const wxString& title, const wxString& text) override {
        Offer(kind, title, text);
    }
    UserMessage::Answer Ask(const UserMessage::Question& question) override {
        if (!onAsk && !answersQuestions)
            if (UserMessages* outer = Outer()) return outer->Ask(question);
        asked.push_back(question.text);
        return onAsk ? onAsk(question) : answer;
    }

    // Which texts this sink takes; all when unset.
    Filter takes;
    // Offers each text to the sinks made before first (as a message box
    // opens only for what no other sink takes).
    bool yieldsToOuter = false;
    TellFn onTell;
    // Answers each question when set; otherwise `answer` when
    // answersQuestions holds, else the sink before answers.
    AskFn onAsk;
    bool answersQuestions = false;
    UserMessage::Answer answer = UserMessage::Answer::Cancel;
    std::vector<Told> told;
    std::vector<wxString> asked;

private:
    UserMessages* Outer() const { return dynamic_cast<UserMessages*>(mPrevious); }
    bool Offer(UserMessage::Kind kind, const wxString& title, const wxString& text) {
        if (yieldsToOuter)
            if (UserMessages* outer = Outer(); outer && outer->Offer(kind, title, text)) return true;
        if (!takes || takes(kind, title, text)) {
            std::lock_guard<std::mutex> lock(mMutex);
            told.push_back({kind, title, text});
            if (onTell) onTell(kind, title, text);
            return true;
        }
        UserMessages* outer = Outer();
        return !yieldsToOuter && outer && outer->Offer(kind, title, text);
    }

    std::mutex mMutex;
    UserMessage::Sink* mPrevious;
};

// Takes the texts the application controller tells about a failed load or
// save, or about what a loaded project held that was not understood.
inline std::unique_ptr<UserMessages> RecordFailures(std::function<void(const wxString& text)> to) {
    auto sink = std::make_unique<UserMessages>();
    sink->takes = [](UserMessage::Kind, const wxString& title, const wxString&) {
        return title == "Morvalen4";
    };
    sink->onTell = [to](UserMessage::Kind, const wxString&, const wxString& text) { to(text); };
    return sink;
}

// Takes the texts a file sequence tells about a missing first file.
inline std::unique_ptr<UserMessages>
RecordOpenFailures(std::function<void(const wxString& text, const wxString& caption)> to) {
    auto sink = std::make_unique<UserMessages>();
    sink->takes = [](UserMessage::Kind, const wxString& title, const wxString&) {
        return title == "File Open Failed";
    };
    sink->onTell = [to](UserMessage::Kind, const wxString& title, const wxString& text) { to(text, title); };
    return sink;
}

} // namespace testutil
