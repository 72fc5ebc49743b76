#pragma once
#include <wx/string.h>

class Param;
class ParamGroup;

// Key paths: "::"-joined texts that name a parameter group (or one channel)
// of a scene object ("Box::Position", "SceneObjCtrl::Obj::Box::Material::
// Diffuse::R") or of a scene filter ("Scene Filter::Glare::Strength"). Each
// operation tries the scene first and the filters second; the edits turn a
// group or channel setting change into an undoable command pair.
ParamGroup* FindParamGroupByPath(const wxString& path);
Param* FindParamByPath(const wxString& path);
// An empty path deselects every key.
void DeselectKeysExceptPath(const wxString& path);
bool SetKeyTypeFromClickByPath(wxString path, int keyIndex, bool m1, bool m2, bool m3);
bool SelectKeyByPath(wxString path, int keyIndex, bool select, bool keep, double tolerance);
void SetSelectedKeysTypeAll(int type, double ease);
// The start of every command that changes a setting of the path's group;
// empty when the path names no group.
wxString BuildParamCommandPrefix(wxString path);
bool SetParamGroupFlagByPath(const wxString& path, const wxString& key, int value);
bool SetParamGroupTextByPath(const wxString& path, const wxString& key, wxString text);
void SetParamFlagByPath(const wxString& path, const wxString& key, int value, bool selectedOnly);
