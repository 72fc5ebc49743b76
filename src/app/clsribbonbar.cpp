#include "app/clsribbonbar.h"

#include <wx/frame.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/toolbar.h>

RibbonBar::RibbonBar(wxFrame& frame) : mFrame(frame) {}

RibbonBar::~RibbonBar() = default;

std::unique_ptr<RibbonBar> RibbonBar::Build(wxFrame& frame) {
    std::unique_ptr<RibbonBar> ribbon(new RibbonBar(frame));
    ribbon->mBar = new wxRibbonBar(&frame, wxID_ANY);
    ribbon->mBar->Realize();
    return ribbon;
}

wxRibbonToolBar* RibbonBar::GetToolBar(int, int) const {
    return nullptr;
}

void RibbonBar::UpdateToolHelp(bool) {}
