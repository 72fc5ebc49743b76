#include "glcanvas/clspicknametable.h"

#include <algorithm>

void PickNameTable::Reset() {
    std::fill(std::begin(selectBuffer), std::end(selectBuffer), 0xFFFFFFFFu);
    pickedObjects.clear();
}

bool PickNameTable::Contains(const SceneObj_cls* object) const {
    return std::find(pickedObjects.begin(), pickedObjects.end(), object) != pickedObjects.end();
}

SceneObj_cls* PickNameTable::ObjectAt(int64_t name) const {
    if (name < 0 || name >= static_cast<int64_t>(pickedObjects.size())) return nullptr;
    return pickedObjects[static_cast<size_t>(name)];
}
