#pragma once
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <wx/string.h>

// Flags for a family whose classes carry none.
struct NoClassFlags {};

// Creates the objects of one family by class name, the name files and
// commands use. Behaviour that differs by class lives in virtual member
// functions of `Base`; the table keeps only how to create each class and the
// flags that are known before an object exists. A later registration of the
// same name replaces the earlier one. Registration and look-up happen on the
// main thread.
template <class Base, class Flags, class... Args> class ClassFactory {
public:
    using Creator = std::function<std::unique_ptr<Base>(Args...)>;

    static void Register(const wxString& className, Creator create, Flags flags = Flags()) {
        Table()[className] = Entry{std::move(create), std::move(flags)};
    }
    // For a class constructed from exactly the family's arguments.
    template <class T> static void Register(const wxString& className, Flags flags = Flags()) {
        Register(
            className, [](Args... args) -> std::unique_ptr<Base> { return std::make_unique<T>(args...); },
            std::move(flags));
    }
    static void Unregister(const wxString& className) { Table().erase(className); }
    static bool IsRegistered(const wxString& className) { return Table().count(className) != 0; }
    // The flags of a class, or null when the class is unknown.
    static const Flags* FindFlags(const wxString& className) {
        auto it = Table().find(className);
        return it == Table().end() ? nullptr : &it->second.flags;
    }
    // The new object, or null when the class is unknown.
    static std::unique_ptr<Base> Create(const wxString& className, Args... args) {
        auto it = Table().find(className);
        if (it == Table().end() || !it->second.create) return nullptr;
        return it->second.create(args...);
    }

private:
    struct Entry {
        Creator create;
        Flags flags;
    };
    static std::map<wxString, Entry>& Table() {
        static std::map<wxString, Entry> table;
        return table;
    }
};
