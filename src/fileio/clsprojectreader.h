#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include <wx/string.h>

class LineSource;
class ConfListContainer_cls;

// The owners of project lines, in the fixed order in which every line is
// offered to them and in which the project writer writes their blocks.
enum ProjectOwner : int {
    ProjectOwner_FrameMain = 0,
    ProjectOwner_MainConfList,
    ProjectOwner_ColorProvider,
    ProjectOwner_FilterCtrl,
    ProjectOwner_ImageOutput,
    ProjectOwner_Preference,
    ProjectOwner_MousePreference,
    ProjectOwner_SceneObjCtrl,
    ProjectOwner_ShortcutFrame,
    ProjectOwner_TextDataCtrl,
    ProjectOwner_ShortcutText,
    ProjectOwner_TimeCtrl,
    ProjectOwner_MotionBlurCtrl,
    ProjectOwner_EnsembleCtrl,
    ProjectOwner_ShadowMapCtrl,
    ProjectOwner_ShadowVolumeCtrl,
    ProjectOwner_Count
};

// A loaded file: the bytes followed by one zero byte (counted in length).
struct ProjectBuffer {
    std::unique_ptr<char[]> data;
    uint64_t length = 0;
};

class ProjectReader_cls {
public:
    using LineHandler = std::function<bool(LineSource& lines, const wxString& owner, const wxString& rest)>;
    using BlockWriter = std::function<void(wxString& out)>;

    static std::unique_ptr<ProjectBuffer> GetPBuffer(wxString path);
    static bool ParseBuffer(std::unique_ptr<ProjectBuffer> buffer);
    // Replays a whole text (the parsing steps after decoding).
    static void ParseText(wxString text);
    // Replays the lines of a source: comments dropped, every other line
    // dispatched. A first line that is the text marker makes values read as
    // Morvalen writes them; without it they read as plain text.
    static void ParseLines(LineSource& lines);
    // Offers one line to every owner; true when at least one took it.
    static bool DispatchLine(LineSource& lines, wxString owner, wxString rest);

    // Owner table: each owner takes its slot when it is created.
    static void SetOwner(ProjectOwner slot, LineHandler reader, BlockWriter writer = nullptr);
    // The common case: an owner that is one settings list.
    static void SetOwnerList(ProjectOwner slot, ConfListContainer_cls* list);
    static void ClearOwner(ProjectOwner slot);
    static void ClearOwners();
    static const BlockWriter& GetWriter(ProjectOwner slot);
};
