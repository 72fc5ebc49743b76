#pragma once
#include <wx/string.h>

// Mix-in that carries the class-name text by which scene objects are told
// apart ("Camera_cls", "Particle_cls", ...). The text is the protocol of
// project files and commands; C++ types are never asked.
class ClassProvider_cls {
public:
    bool IsClass(const wxString& className) const { return mClassName == className; }
    const wxString& GetClassName() const { return mClassName; }
    void SetClassName(const wxString& className) { mClassName = className; }

protected:
    ~ClassProvider_cls() = default;

    wxString mClassName;
};
