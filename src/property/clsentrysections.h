#pragma once
// The sections of a page that shows one section per entry of a list (the
// modifier, data-processor and scene filter pages): which entries have
// sections, carrying sections over when the list is rebuilt, and the hooks
// through which an edited copy reaches its entry.
#include <memory>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "core/clswatch.h"
#include "panel/clshookitem.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsattribute.h"

template <class Kind> struct EntrySection {
    wxString name;
    wxString className;
    // The entry the section was made for; null once it is deleted, so a gone
    // entry never matches a new one that was given its address.
    Watch<const Attribute_cls> entry;
    std::unique_ptr<Kind> kind;
    MultiInputPanel_cls* panel = nullptr; // a child of the section panel
};

template <class Kind> class EntrySectionList {
public:
    using Section = EntrySection<Kind>;

    // Whether the shown entries are no longer those of the sections, in order
    // and by name. Compares identities first (a gone entry matches nothing),
    // so a gone entry is never read.
    bool OrderDiffers(const std::vector<Attribute_cls*>& entries) const {
        if (entries.size() != sections.size()) return true;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] != sections[i].entry || entries[i]->GetName() != sections[i].name) return true;
        return false;
    }

    // Fills `panel` with one section per entry. A section of `previous` that
    // shows the same entry object under the same name and class keeps its
    // controls and hooks (when `reuse`); the others are made by
    // make(entry, kind) -> panel. Sections not carried over are destroyed
    // with `previousSections`, each copy through its own class.
    template <class Make>
    void Build(MNumPainBase_cls* panel, wxWindow* previous, const std::vector<Attribute_cls*>& entries,
               bool reuse, wxArrayString& closedSections, HookItem_cls* hooks, Make make) {
        std::vector<Section> previousSections = std::move(sections);
        sections.clear();
        for (Attribute_cls* entry : entries) {
            Section section;
            if (reuse && previous) {
                for (Section& old : previousSections)
                    if (old.panel && old.entry == entry && old.name == entry->GetName() &&
                        old.className == entry->GetClassName()) {
                        section = std::move(old);
                        old.panel = nullptr;
                        if (wxSizer* oldSizer = previous->GetSizer()) oldSizer->Detach(section.panel);
                        section.panel->Reparent(panel);
                        break;
                    }
            }
            if (!section.panel) {
                section.panel = make(*entry, section.kind);
                if (!section.kind || !section.panel) continue;
                // The rows edit the copy; the change reaches the entry as one
                // undo step through the hook, not as a record of its own.
                section.panel->skipUndo = 1;
                for (int type : {static_cast<int>(wxEVT_TEXT_ENTER), static_cast<int>(wxEVT_COMBOBOX),
                                 static_cast<int>(wxEVT_CHECKBOX)})
                    section.panel->AddChangeHook(hooks, &HookItem_cls::OnHook1, type, -1, entry->GetName());
                section.name = entry->GetName();
                section.className = entry->GetClassName();
                section.entry = entry;
            }
            panel->AddSection(section.panel, closedSections, section.name, entry->IsSwitchedOn(), true);
            sections.push_back(std::move(section));
        }
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        panel->BuildLayout(sizer);
        panel->SetSizer(sizer);
        // A carried-over section that the user had closed opens with its header.
        panel->ApplySectionStates(false);
        if (previous) previous->Destroy();
        previousSections.clear();
    }

    Section* Find(const wxString& entryName) {
        for (Section& s : sections)
            if (s.name == entryName) return &s;
        return nullptr;
    }
    MultiInputPanel_cls* FindPanel(const wxString& entryName) const {
        for (const Section& s : sections)
            if (s.name == entryName) return s.panel;
        return nullptr;
    }
    std::vector<wxString> Names() const {
        std::vector<wxString> names;
        for (const Section& s : sections)
            names.push_back(s.name);
        return names;
    }

    std::vector<Section> sections;
};

// Lays out a page whose height follows its sections, and the scrolled host.
inline void LayOutSectionPage(wxWindow* page) {
    page->Layout();
    if (wxWindow* parent = page->GetParent()) {
        parent->Layout();
        parent->FitInside();
    }
}
