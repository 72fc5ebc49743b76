#pragma once
// A small world for animated-value tests: the program-wide objects, plus a
// stand-in owner that routes "Obj::<object>::<group>::..." command lines to
// parameter groups the test registers, so that edits replay through the real
// undo history and project dispatcher.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "app/clsmaincontroller.h"
#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "misc/clsglobalobjects.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "script/clsluahost.h"

namespace testutil {

// Collects the texts of command events 6184 (Lua errors, reference loops).
class LuaErrorSink : public wxEvtHandler {
public:
    LuaErrorSink() { Bind(wxEVT_MENU, &LuaErrorSink::OnMenu, this, kLuaErrorCommandId); }
    std::vector<wxString> texts;
    // Delivers what was queued so far and returns the texts.
    const std::vector<wxString>& Drain() {
        // One pending event is handled per call.
        while (m_pendingEvents && !m_pendingEvents->IsEmpty())
            ProcessPendingEvents();
        return texts;
    }

private:
    void OnMenu(wxCommandEvent& e) { texts.push_back(e.GetString()); }
};

class ParamWorld : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_unique<MainController>();
        CreateGlobalObjects();
        ProjectReader_cls::SetOwner(
            ProjectOwner_SceneObjCtrl,
            [this](LineSource&, const wxString& owner, const wxString& rest) { return Route(owner, rest); });
        SetLuaErrorReceiver(&errors);
    }
    void TearDown() override {
        SetLuaErrorReceiver(nullptr);
        groups.clear();
        DeleteGlobalObjects();
        controller.reset();
    }

    // A group of object `object`, reached by the path "Obj::<object>::<name>".
    ParamGroup& AddGroup(const std::string& object, const wxString& name, const wxArrayString& dims) {
        auto g = std::make_unique<ParamGroup>(name, dims);
        ParamGroup& ref = *g;
        groups[object + "::" + std::string(name.utf8_str())] = std::move(g);
        return ref;
    }
    static wxArrayString Dims(std::initializer_list<const char*> names) {
        wxArrayString a;
        for (const char* n : names)
            a.Add(n);
        return a;
    }
    static wxString BlockOf(ParamGroup& g) {
        wxString s;
        g.WriteBlock(s);
        return s;
    }
    static void Undo(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            gUndoHistory->Undo();
    }
    static void Redo(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            gUndoHistory->Redo();
    }

    std::unique_ptr<MainController> controller;
    std::map<std::string, std::unique_ptr<ParamGroup>> groups;
    LuaErrorSink errors;

private:
    bool Route(const wxString& owner, wxString rest) {
        if (owner != "Obj") return false;
        const wxString object = TakeFirstToken(rest, "::");
        const wxString group = TakeFirstToken(rest, "::");
        auto it = groups.find(std::string((object + "::" + group).utf8_str()));
        if (it == groups.end()) return false;
        const wxString first = TakeFirstToken(rest, "::");
        return it->second->ExecuteCommand(first, rest);
    }
};

} // namespace testutil
