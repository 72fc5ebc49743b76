/*
 * Loads the VDB module once and turns each bounds or value request into one call through its
 * function table. ReadBounds and ReadValues both end in Read, which gets the table from Api, opens
 * the file itself and passes the open FILE on with either callbacks or a box to fill. The
 * callbacks are plain functions with a context pointer that forward to the caller's sinks. Read
 * logs a failure and returns false, while LibraryVersion hands its reason back without logging.
 */
#include "simdata/clsvolumevdb.h"

#include <cstdio>
#include <memory>
#include <string>

#include <wx/log.h>

#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "platform/clsplatform.h"
#include "simdata/vdbmodule/clsvdbmoduleapi.h"

VolumeVdb::VolumeVdb(wxString modulePath) : mPath(std::move(modulePath)) {}

VolumeVdb& VolumeVdb::Shared() {
    // Never destroyed: a read thread may still be in the module at exit.
    // The first caller may be a read thread.
    static VolumeVdb* const shared =
        new VolumeVdb(Platform::JoinPath(Platform::GetExecutableDir(), kVdbModuleFileName));
    return *shared;
}

// A failed load also completes the call_once, so it is not tried again: later calls get null and
// the same stored reason. After it, mApi and mWhy are only read, so threads need no further lock.
const VdbModuleApi* VolumeVdb::Api(wxString& why) {
    std::call_once(mLoadOnce, [this] {
        wxString error;
        auto entry =
            reinterpret_cast<VdbModuleEntry>(Platform::LoadModuleEntry(mPath, kVdbModuleEntryName, error));
        if (!entry) {
            mWhy =
                wxString::Format("the VDB reader %s cannot be loaded (%s)", RecordText::Path(mPath), error);
            return;
        }
        const VdbModuleApi* api = entry();
        // The abi number is compared before the other members are touched, since their layout
        // holds only for a matching abi.
        if (!api || api->abi != kVdbModuleAbi || !api->read || !api->libraryVersion) {
            mWhy = wxString::Format("the VDB reader %s is not one this program can use",
                                    RecordText::Path(mPath));
            return;
        }
        mApi = api;
    });
    if (!mApi) why = mWhy;
    return mApi;
}

wxString VolumeVdb::LibraryVersion(wxString* why) {
    wxString reason;
    const VdbModuleApi* api = Api(reason);
    if (why) *why = reason;
    return api ? wxString::FromUTF8(api->libraryVersion) : wxString();
}

bool VolumeVdb::ReadBounds(const wxString& path, const wxString& gridName, Bounds& out) {
    return Read(path, gridName, nullptr, nullptr, nullptr, &out);
}

bool VolumeVdb::ReadValues(const wxString& path, const wxString& gridName, const BackgroundSink& background,
                           const TileSink& tile, const LeafSink& leaf) {
    return Read(path, gridName, &background, &tile, &leaf, nullptr);
}

namespace {

// Holds pointers to the caller's sinks, not copies, so it must not outlive the Read call that
// fills it.
struct Sinks {
    const VolumeVdb::BackgroundSink* background;
    const VolumeVdb::TileSink* tile;
    const VolumeVdb::LeafSink* leaf;
};

void OnBackground(void* context, float v) {
    (*static_cast<Sinks*>(context)->background)(v);
}

void OnTile(void* context, const int32_t* min, const int32_t* max, float v) {
    (*static_cast<Sinks*>(context)->tile)(min, max, v);
}

void OnLeaf(void* context, const int32_t* origin, const float* values, const uint64_t* active) {
    (*static_cast<Sinks*>(context)->leaf)(origin, values, active);
}

} // namespace

bool VolumeVdb::Read(const wxString& path, const wxString& gridName, const BackgroundSink* background,
                     const TileSink* tile, const LeafSink* leaf, Bounds* bounds) {
    wxString why;
    const VdbModuleApi* api = Api(why);
    if (!api) {
        wxLogWarning("VDB file %s cannot be read: %s", RecordText::Path(path), why);
        return false;
    }
    // Closes the file on every return below; the deleter is not run for a null pointer.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFileForReading(path), &std::fclose);
    if (!file) {
        wxLogWarning("VDB file %s cannot be read: %s", RecordText::Path(path), "it cannot be opened");
        return false;
    }
    Sinks sinks{background, tile, leaf};
    const VdbModuleVisitor visitor{&sinks, &OnBackground, &OnTile, &OnLeaf};
    int32_t hasBounds = 0;
    int32_t box[6] = {0, 0, 0, 0, 0, 0};
    // Zeroed, so the text logged below is an empty string if the module writes none.
    char error[512] = {};
    const std::string name = gridName.utf8_string();
    // The visitor goes along only when all three sinks are given, because the callbacks
    // dereference them unchecked.
    const int32_t result =
        api->read(file.get(), name.c_str(), background && tile && leaf ? &visitor : nullptr,
                  bounds ? &hasBounds : nullptr, bounds ? box : nullptr, error, sizeof error);
    switch (result) {
    case VdbModuleResult_Read:
        break;
    case VdbModuleResult_NotFloat:
        wxLogWarning("VDB grid \"%s\" of %s is not a float grid", gridName, RecordText::Path(path));
        return false;
    case VdbModuleResult_NoGrid:
        wxLogWarning("VDB file %s holds no grid named \"%s\"", RecordText::Path(path), gridName);
        return false;
    default:
        wxLogWarning("VDB file %s cannot be read: %s", RecordText::Path(path), wxString::FromUTF8(error));
        return false;
    }
    // Reached only after a successful read, so a failure leaves the caller's bounds untouched. The
    // box holds three minima, then three maxima: for a = 1, min is box[1] and max is box[4].
    if (bounds) {
        bounds->empty = hasBounds == 0;
        for (int a = 0; a < 3; ++a) {
            bounds->min[a] = box[a];
            bounds->max[a] = box[3 + a];
        }
    }
    return true;
}
