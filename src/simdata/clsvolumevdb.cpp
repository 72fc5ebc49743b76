#include "simdata/clsvolumevdb.h"

#include <exception>
#include <mutex>

#include <wx/log.h>

openvdb::FloatGrid::Ptr VolumeVdb::ReadFloatGrid(const wxString& path, const wxString& gridName) {
    static std::once_flag once;
    std::call_once(once, [] { openvdb::initialize(); });
    openvdb::GridBase::Ptr found;
    const std::string name = gridName.utf8_string();
    try {
        openvdb::io::File file(path.utf8_string());
        file.open(true);
        for (openvdb::io::File::NameIterator it = file.beginName(); it != file.endName(); ++it)
            if (it.gridName() == name) found = file.readGrid(it.gridName());
        file.close();
    } catch (const std::exception& e) {
        wxLogWarning("VDB file %s cannot be read: %s", path, e.what());
        return nullptr;
    }
    if (!found) {
        wxLogWarning("VDB file %s holds no grid named \"%s\"", path, gridName);
        return nullptr;
    }
    openvdb::FloatGrid::Ptr grid = openvdb::gridPtrCast<openvdb::FloatGrid>(found);
    if (!grid) wxLogWarning("VDB grid \"%s\" of %s is not a float grid", gridName, path);
    return grid;
}
