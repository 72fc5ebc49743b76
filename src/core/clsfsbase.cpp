/*
 * Supplies the steps from which numbered sequences are built: splitting a path around its trailing
 * digits, finding and filling number fields, probing files and counting them. Most helpers are
 * static and work on their arguments alone; SplitTrailingNumber reads mPath and sets mPrefix and
 * mSuffix, leaving the pattern to its caller. The index script runner is shared by the whole
 * process and guarded by a mutex.
 */
#include "core/clsfsbase.h"

#include <cmath>
#include <climits>
#include <cstdio>
#include <mutex>

#include <unistd.h>

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "core/clsrecordtext.h"
#include "core/clsusermessage.h"
#include "platform/clsfileaccess.h"
#include "platform/clsplatform.h"

namespace {

std::mutex gReporterMutex;
FSBase_cls::IndexScriptRunner gIndexScriptRunner;

bool IsDigit(wxUniChar c) {
    return c >= '0' && c <= '9';
}

} // namespace

FSBase_cls::FSBase_cls() = default;
FSBase_cls::~FSBase_cls() = default;

void FSBase_cls::ReportOpenFailed(const wxString& where, const wxString& name) {
    wxString caption = _("File Open Failed");
    wxLogWarning("%s: %s\n%s", caption, where, RecordText::Path(name));
    UserMessage::Tell(UserMessage::Kind::Information, caption, where + "\n" + name);
}

bool FSBase_cls::CanOpenForReading(const wxString& name) {
    if (name.empty()) return false;
    // Only a regular file is a data file; a FIFO or device is refused before
    // it is opened, so the query never blocks.
    Platform::FileRefusal why = Platform::FileRefusal::NotRefused;
    const int fd = Platform::OpenRegularFileForReading(name, why);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

wxString FSBase_cls::GzTwin(const wxString& name) {
    // AfterLast gives the whole text when there is no dot, so a file named just 'gz' needs the
    // second test; cutting three characters from it would wrap the length.
    if (name.AfterLast('.') == "gz" && name.Contains(".")) return name.Left(name.length() - 3);
    return name + ".gz";
}

bool FSBase_cls::ExistsOrGzTwin(const wxString& name) {
    // The twin is tried only when the name itself does not open, so a failed probe costs two
    // attempts.
    return CanOpenForReading(name) || CanOpenForReading(GzTwin(name));
}

size_t FSBase_cls::FindExplicitField(const wxString& text, size_t from, int32_t& width) {
    // The narrowest width wins, not the leftmost field: in 'a%05d_%03d' the result is the position
    // of '%03d'.
    for (int32_t n = 1; n <= 9; ++n) {
        size_t p = text.find(wxString::Format("%%0%dd", n), from);
        if (p != wxString::npos) {
            width = n;
            return p;
        }
    }
    return wxString::npos;
}

size_t FSBase_cls::FindLeftmostField(const wxString& text, size_t from, int32_t& width) {
    size_t best = wxString::npos;
    for (int32_t n = 1; n <= 9; ++n) {
        size_t p = text.find(wxString::Format("%%0%dd", n), from);
        // Fields of different widths cannot start at the same place, so the smallest position is
        // unambiguous.
        if (p != wxString::npos && (best == wxString::npos || p < best)) {
            best = p;
            width = n;
        }
    }
    return best;
}

size_t FSBase_cls::FindNumberField(const wxString& text, size_t from, size_t& length, int32_t& width) {
    const size_t n = text.length();
    for (size_t p = text.find('%', from); p != wxString::npos; p = text.find('%', p + 1)) {
        size_t q = p + 1;
        int32_t w = 0;
        if (q < n && text[q] == '0') {
            ++q;
            size_t digitsStart = q;
            // At most two width digits are taken: '%012d' is a field of length 5 and width 12,
            // while '%0123d' is none.
            while (q < n && IsDigit(text[q]) && q - digitsStart < 2) {
                w = w * 10 + static_cast<int32_t>(text[q].GetValue() - '0');
                ++q;
            }
            // '%0d' has no width and is no field; the search goes on at the next percent sign.
            if (q == digitsStart) continue;
        }
        if (q < n && text[q] == 'd') {
            length = q + 1 - p;
            width = w;
            return p;
        }
    }
    return wxString::npos;
}

wxString FSBase_cls::FormatNumber(int64_t n, int32_t width) {
    // A negative `*` argument would mean left alignment to printf, so it is raised to 0.
    if (width < 0) width = 0;
    return wxString::Format("%0*lld", static_cast<int>(width), static_cast<long long>(n));
}

// The pattern is copied piece by piece and never used as a format string, so percent signs outside
// the replaced fields stay as they are. Values without a field are ignored.
wxString FSBase_cls::FillNumberFields(const wxString& pattern, const int64_t* values, int count) {
    wxString out;
    size_t pos = 0;
    for (int k = 0; k < count; ++k) {
        size_t length = 0;
        int32_t width = 0;
        size_t p = FindNumberField(pattern, pos, length, width);
        if (p == wxString::npos) break;
        out += pattern.Mid(pos, p - pos);
        out += FormatNumber(values[k], width);
        pos = p + length;
    }
    out += pattern.Mid(pos);
    return out;
}

FSBase_cls::NameParts FSBase_cls::SplitName(const wxString& path) {
    size_t sep = path.find_last_of(wxFILE_SEP_PATH);
    wxString folder = sep == wxString::npos ? wxString() : path.Left(sep);
    wxString name = sep == wxString::npos ? path : path.Mid(sep + 1);
    // Only the name is searched, so dots in folders do not count. The first dot ends the stem:
    // 'run_0.5_0012.dat' has the stem 'run_0', and its number is 0.
    size_t dot = name.find('.');
    NameParts parts;
    wxString stem = dot == wxString::npos ? name : name.Left(dot);
    if (dot != wxString::npos) parts.suffix = name.Mid(dot);
    // A name in the root folder keeps its leading separator.
    if (sep == 0)
        parts.folderStem = wxString(wxFILE_SEP_PATH) + stem;
    else
        parts.folderStem = Platform::JoinPath(folder, stem);
    return parts;
}

// With files 0 to 122 the base goes to 100, 110, 120, 121 and 122, each step size ending at its
// first failure, and 123 is returned. Index 0 is never probed, so the result is at least 1 and
// callers check the first file themselves.
int32_t FSBase_cls::GallopCount(const std::function<bool(int32_t)>& probe) {
    int32_t base = 0;
    for (int32_t step = 100; step >= 1; step /= 10) {
        // The index must stay a 32-bit number; a sequence this long is not real data.
        while (base <= INT32_MAX - 2 * step && probe(base + step))
            base += step;
    }
    return base + 1;
}

bool FSBase_cls::RunIndexScript(const wxString& script, int32_t index, int64_t& number) {
    IndexScriptRunner runner;
    {
        // The runner is copied under the lock and called outside it, so a long script blocks
        // nobody and may itself reach SetIndexScriptRunner without a deadlock.
        std::lock_guard<std::mutex> lock(gReporterMutex);
        runner = gIndexScriptRunner;
    }
    if (!runner) {
        wxLogWarning("No script runner for the file index script; the plain number is used.");
        return false;
    }
    return runner(script, index, number);
}

FSBase_cls::IndexScriptRunner FSBase_cls::SetIndexScriptRunner(IndexScriptRunner runner) {
    std::lock_guard<std::mutex> lock(gReporterMutex);
    // The swap leaves the former runner in the parameter, so the caller can put it back later.
    std::swap(gIndexScriptRunner, runner);
    return runner;
}

bool FSBase_cls::SplitTrailingNumber(wxString& run) {
    NameParts parts = SplitName(mPath);
    const wxString& text = parts.folderStem;
    // The limit covers folder and stem, not the extensions. On refusal mPrefix and mSuffix keep
    // their earlier values.
    if (text.length() > kMaxNumberedText) {
        wxLogWarning("File name too long to look for its number: %s",
                     RecordText::Path(mPath.Left(200)) + "...");
        return false;
    }
    mSuffix = parts.suffix;
    size_t runStart = text.length();
    while (runStart > 0 && text[runStart - 1] >= '0' && text[runStart - 1] <= '9')
        --runStart;
    // Only the last digits that fit a file number are the number; a longer run
    // (a time stamp) keeps its head in the prefix.
    if (text.length() - runStart > kMaxDigits) runStart = text.length() - kMaxDigits;
    mPrefix = text.Left(runStart);
    run = text.Mid(runStart);
    return true;
}
