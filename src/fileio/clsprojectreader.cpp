#include "fileio/clsprojectreader.h"

#include <array>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include "core/clsapphooks.h"
#include "core/clsconflistcontainer.h"
#include "core/clsconftextformat.h"
#include "core/clsfileloader.h"
#include "core/clslinesource.h"
#include "core/clsloadreport.h"
#include "core/clsrecordtext.h"
#include "core/clstokenizer.h"

namespace {

struct OwnerEntry {
    ProjectReader_cls::LineHandler reader;
    ProjectReader_cls::BlockWriter writer;
};

// Set while a loaded file is replayed.
bool ShowLoadProgress = false;

std::array<OwnerEntry, ProjectOwner_Count>& Owners() {
    static std::array<OwnerEntry, ProjectOwner_Count> owners;
    return owners;
}

} // namespace

void ProjectReader_cls::SetOwner(ProjectOwner slot, LineHandler reader, BlockWriter writer) {
    Owners()[slot] = OwnerEntry{std::move(reader), std::move(writer)};
}

void ProjectReader_cls::SetOwnerList(ProjectOwner slot, ConfListContainer_cls* list) {
    SetOwner(
        slot,
        [list](LineSource& lines, const wxString& owner, const wxString& rest) {
            return list->ReadBlockLine(lines, owner, rest);
        },
        [list](wxString& out) { list->WriteBlock(out); });
}

void ProjectReader_cls::ClearOwner(ProjectOwner slot) {
    Owners()[slot] = OwnerEntry{};
}

void ProjectReader_cls::ClearOwners() {
    for (auto& e : Owners())
        e = OwnerEntry{};
}

const ProjectReader_cls::BlockWriter& ProjectReader_cls::GetWriter(ProjectOwner slot) {
    return Owners()[slot].writer;
}

std::unique_ptr<ProjectBuffer> ProjectReader_cls::GetPBuffer(wxString path) {
    auto buf = std::make_unique<ProjectBuffer>();
    if (LoadTextBuffer(buf->data, path, buf->length, kProjectTextLimits)) return buf;
    // A configure file that is simply not there yet is normal; anything else is reported.
    bool isConfigure = wxString(path).Matches("*Morvalen4Configure.txt");
    if (!isConfigure || wxFileName::FileExists(path))
        wxLogMessage("Read Configure Fails %s", RecordText::Path(path));
    return nullptr;
}

bool ProjectReader_cls::ParseBuffer(std::unique_ptr<ProjectBuffer> buffer) {
    if (!buffer || !buffer->data) return true;
    size_t len = buffer->length ? static_cast<size_t>(buffer->length - 1) : 0;
    // Project files are UTF-8 whatever the locale. Text that is not valid
    // UTF-8 (an old file in a legacy code page) is read as Latin-1 rather
    // than dropped. The check only counts; each line is decoded as it is read.
    const bool latin1 = len > 0 && wxConvUTF8.ToWChar(nullptr, 0, buffer->data.get(), len) == wxCONV_FAILED;
    if (latin1) wxLogWarning("Project text is not valid UTF-8; reading it as Latin-1");
    LineSource lines(buffer->data.get(), len, latin1);
    ConfUnknownKeyLog unknownKeys;
    // A long load shows how far it has come; the display keeps itself to
    // one update every 100 ms.
    ShowLoadProgress = true;
    ParseLines(lines);
    ShowLoadProgress = false;
    AppHooks::ShowProgress(100, true, "Loaded");
    return true;
}

void ProjectReader_cls::ParseText(wxString text) {
    text.Replace("\r", "");
    LineSource lines(text);
    ParseLines(lines);
}

void ProjectReader_cls::ParseLines(LineSource& lines) {
    wxString line;
    if (!lines.ReadLine(line)) return;
    // Only Morvalen's own texts, which begin with the marker, escape their
    // values reversibly; every other text reads as plain text.
    const bool marked = IsConfTextMarker(line);
    ConfTextFormatScope format(marked ? ConfTextFormat::Escaped : ConfTextFormat::Plain);
    CommentLineFilter comments;
    // Only the outermost text of a load: texts replayed by its lines do not.
    const bool showProgress = ShowLoadProgress;
    ShowLoadProgress = false;
    bool more = marked ? lines.ReadLine(line) : true;
    for (; more; more = lines.ReadLine(line)) {
        if (showProgress) AppHooks::ShowProgress(lines.PercentRead(), false, "Loading");
        if (comments.IsComment(line)) continue;
        wxString rest = line;
        wxString owner = TakeFirstToken(rest, "::");
        // A line nobody understands is skipped, but the user is told: in the
        // report of the read that is open, or else in a record of its own.
        if (DispatchLine(lines, owner, rest) || TrimAsciiBlanks(line).empty()) continue;
        if (LoadReport::IsOpen())
            LoadReport::NoteLineNotUnderstood(line);
        else
            wxLogMessage("Project line not understood, skipped: %s", line);
    }
}

bool ProjectReader_cls::DispatchLine(LineSource& lines, wxString owner, wxString rest) {
    auto& owners = Owners();
    bool taken = false;
    if (owner == "FrameMain" && owners[ProjectOwner_FrameMain].reader)
        taken = owners[ProjectOwner_FrameMain].reader(lines, owner, rest);
    // Every owner sees every line, whether or not an earlier one took it.
    for (int i = ProjectOwner_MainConfList; i < ProjectOwner_Count; ++i) {
        const auto& entry = owners[static_cast<size_t>(i)];
        if (entry.reader && entry.reader(lines, owner, rest)) taken = true;
    }
    return taken;
}
