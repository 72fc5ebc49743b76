// The registries of modifier, data-processor and scene-filter kinds hold
// together: the pages take whatever id their add menu returns and ask the
// registry, so every kind needs a section, an add-menu id of its own and a
// place in a menu of a class that exists; a kind listed twice in one menu, or
// an id another command also answers, would add the wrong thing or nothing.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "filter/clsfilterbase.h"
#include "misc/clsprogramkinds.h"
#include "panel/clsfiltersection.h"
#include "panel/clsmodifiersection.h"
#include "param/clsattribute.h"
#include "param/clsmodifierfactory.h"
#include "sceneobj/clssceneobjfactory.h"

namespace {

// Every named command id of the program: single ids, and the ranges a
// "...First"/"...Last" pair spans (menus that number their items).
struct CommandIds {
    std::map<std::string, int> named;
    std::vector<std::pair<int, int>> ranges;
};

CommandIds ReadCommandIds() {
    CommandIds ids;
    std::ifstream in(MORVALEN_COMMAND_IDS_HEADER);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::regex line(R"(inline constexpr int (k\w+) = (\w+);)");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), line); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const std::string value = (*it)[2];
        if (std::isdigit(static_cast<unsigned char>(value[0])))
            ids.named[name] = std::stoi(value);
        else if (ids.named.count(value))
            ids.named[name] = ids.named[value];
    }
    for (const auto& [name, last] : ids.named) {
        if (name.size() < 5 || name.compare(name.size() - 4, 4, "Last") != 0) continue;
        const std::string prefix = name.substr(0, name.size() - 4) + "First";
        for (const auto& [other, first] : ids.named)
            if (other.compare(0, prefix.size(), prefix) == 0) ids.ranges.emplace_back(first, last);
    }
    return ids;
}

// The named constants with the value, and the numbered menus whose span
// holds it.
std::vector<std::string> NamesOf(const CommandIds& ids, int id) {
    std::vector<std::string> out;
    for (const auto& [name, value] : ids.named)
        if (value == id) out.push_back(name);
    return out;
}
std::vector<std::string> RangesHolding(const CommandIds& ids, int id) {
    std::vector<std::string> out;
    for (const auto& [first, last] : ids.ranges)
        if (id >= first && id <= last)
            out.push_back("range " + std::to_string(first) + "-" + std::to_string(last));
    return out;
}

// What is wrong with the registered kinds, one line per fault.
std::vector<std::string> KindRegistryFaults(const CommandIds& ids, const std::vector<wxString>& modifierKinds,
                                            const std::vector<wxString>& filterKinds) {
    std::vector<std::string> faults;
    auto fault = [&faults](const wxString& className, const std::string& what) {
        faults.push_back(std::string(className.utf8_str()) + ": " + what);
    };
    std::map<int, wxString> kindOfId;
    // The kind's id is its own named constant's and nobody else's.
    auto ownId = [&](const wxString& className, int id) {
        if (id == 0) return fault(className, "has no add-menu id");
        const auto [it, fresh] = kindOfId.emplace(id, className);
        if (!fresh) fault(className, "shares its menu id with " + std::string(it->second.utf8_str()));
        const std::vector<std::string> names = NamesOf(ids, id);
        if (names.empty()) fault(className, "menu id " + std::to_string(id) + " has no named constant");
        for (size_t i = 1; i < names.size(); ++i)
            fault(className, "menu id " + std::to_string(id) + " is also " + names[i]);
        for (const std::string& range : RangesHolding(ids, id))
            fault(className, "menu id " + std::to_string(id) + " is also " + range);
    };

    // The object classes the menus name, and "" for any other class.
    std::set<wxString> objectClasses = {wxString()};
    for (const wxString& className : modifierKinds) {
        const ModifierSectionFlags* section = ModifierSectionFactory::FindFlags(className);
        if (!section) {
            fault(className, "has no section");
            continue;
        }
        std::unique_ptr<Attribute_cls> entry = ModifierFactory::Create(className, "Probe", "Owner");
        if (!entry || !ModifierSectionFactory::Create(className, *entry))
            fault(className, "makes no section for an entry of its own");
        ownId(className, section->menuId);
        std::set<wxString> placed;
        for (const AddMenuPlace& place : section->places) {
            if (!place.objectClass) break;
            const wxString where = place.objectClass;
            if (!placed.insert(where).second)
                fault(className, "is listed twice in the menu of \"" + std::string(where.utf8_str()) + "\"");
            if (!where.empty() && !SceneObjFactory::IsRegistered(where))
                fault(className, "names the unknown object class \"" + std::string(where.utf8_str()) + "\"");
            objectClasses.insert(where);
        }
        if (placed.empty()) fault(className, "has no place in any add menu");
    }
    // Each menu as an object's page builds it: no kind twice, no two kinds
    // at one position.
    for (const wxString& objectClass : objectClasses)
        for (const bool dataProc : {false, true}) {
            const std::vector<wxString> menu = AddableEntryClasses(objectClass, dataProc);
            std::set<wxString> seen;
            std::map<std::pair<wxString, int>, wxString> at;
            for (const wxString& c : menu) {
                if (!seen.insert(c).second)
                    fault(c, "shows twice in the menu of \"" + std::string(objectClass.utf8_str()) + "\"");
                for (const AddMenuPlace& place : ModifierSectionFactory::FindFlags(c)->places) {
                    if (!place.objectClass) break;
                    const wxString where = place.objectClass;
                    if (!where.empty() && where != objectClass) continue;
                    const auto [it, fresh] = at.emplace(std::make_pair(where, place.position), c);
                    if (!fresh && it->second != c)
                        fault(c, "stands at the position of " + std::string(it->second.utf8_str()) +
                                     " in the menu of \"" + std::string(objectClass.utf8_str()) + "\"");
                }
            }
        }

    std::map<int, wxString> filterAt;
    for (const wxString& className : filterKinds) {
        const FilterSectionFlags* section = FilterSectionFactory::FindFlags(className);
        if (!section) {
            fault(className, "has no section");
            continue;
        }
        std::unique_ptr<FilterBase_cls> filter = FilterFactory::Create(className, "Probe");
        if (!filter || !FilterSectionFactory::Create(className, *filter))
            fault(className, "makes no section for a filter of its own");
        ownId(className, section->menuId);
        const auto [it, fresh] = filterAt.emplace(section->menuPosition, className);
        if (!fresh)
            fault(className,
                  "stands at the position of " + std::string(it->second.utf8_str()) + " in the add menu");
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

using KindRegistryTest = testutil::GlobalsFixture;

TEST_F(KindRegistryTest, EveryKindHasASectionAnOwnIdAndAPlace) {
    const CommandIds ids = ReadCommandIds();
    ASSERT_GT(ids.named.size(), 100u) << "the command id header was not read";
    EXPECT_EQ(ProgramModifierKinds().size(), 21u);
    EXPECT_EQ(ProgramFilterKinds().size(), 9u);
    EXPECT_EQ(Joined(KindRegistryFaults(ids, ProgramModifierKinds(), ProgramFilterKinds())), "");
}

// The check finds each fault in a kind registered beside the program's own:
// a copy of a real kind under a new class name, then spoiled one way.
TEST_F(KindRegistryTest, EachFaultOfARegistrationIsFound) {
    const CommandIds ids = ReadCommandIds();
    const wxString probe = "ProbeKind_cls";
    const ModifierFlags* realKind = ModifierFactory::FindFlags("Tracking_cls");
    const ModifierSectionFlags* realSection = ModifierSectionFactory::FindFlags("Tracking_cls");
    ASSERT_NE(realKind, nullptr);
    ASSERT_NE(realSection, nullptr);
    const int freeId = 59999;
    ASSERT_TRUE(NamesOf(ids, freeId).empty() && RangesHolding(ids, freeId).empty());
    auto makeEntry = [](const wxString& name, const wxString& object) {
        return ModifierFactory::Create("Tracking_cls", name, object);
    };
    auto makeSection = [](Attribute_cls& entry) {
        return ModifierSectionFactory::Create("Tracking_cls", entry);
    };

    struct Case {
        const char* what;
        bool withSection;
        int menuId;
        std::vector<AddMenuPlace> places;
        const char* expected; // part of the fault line
    };
    const int trackingId = realSection->menuId;
    const Case cases[] = {
        {"no section", false, freeId, {{"Particle_cls", 9}}, "has no section"},
        {"listed twice in one place",
         true,
         freeId,
         {{"Particle_cls", 9}, {"Particle_cls", 10}},
         "listed twice in the menu of \"Particle_cls\""},
        {"every object and its class",
         true,
         freeId,
         {{"", 9}, {"Particle_cls", 10}},
         "shows twice in the menu of \"Particle_cls\""},
        {"id of another kind", true, trackingId, {{"Particle_cls", 9}}, "shares its menu id with"},
        {"id inside a numbered menu", true, 6075, {{"Particle_cls", 9}}, "is also range"},
        {"id without a constant", true, freeId, {{"Particle_cls", 9}}, "has no named constant"},
        {"unknown object class", true, freeId, {{"Nowhere_cls", 0}}, "unknown object class \"Nowhere_cls\""},
        {"no place", true, freeId, {}, "has no place in any add menu"},
        {"position taken", true, freeId, {{"Particle_cls", 0}}, "stands at the position of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModifierFactory::Register(probe, makeEntry, *realKind);
        if (c.withSection) {
            ModifierSectionFlags flags = *realSection;
            flags.menuId = c.menuId;
            std::fill(std::begin(flags.places), std::end(flags.places), AddMenuPlace{});
            std::copy(c.places.begin(), c.places.end(), flags.places);
            RegisterModifierSection(probe, makeSection, flags);
        }
        CommandIds known = ids;
        // The probe's free id is named as a kind's constant would be, except
        // where the case is its missing name.
        if (c.menuId == freeId && std::string(c.what) != "id without a constant")
            known.named["kAddProbe"] = freeId;
        std::vector<wxString> kinds = ProgramModifierKinds();
        kinds.push_back(probe);
        const std::string faults = Joined(KindRegistryFaults(known, kinds, ProgramFilterKinds()));
        EXPECT_NE(faults.find(c.expected), std::string::npos) << faults;
        ModifierFactory::Unregister(probe);
        ModifierSectionFactory::Unregister(probe);
    }
    // Unregistered again, the program's own kinds are sound.
    EXPECT_EQ(Joined(KindRegistryFaults(ids, ProgramModifierKinds(), ProgramFilterKinds())), "");
}

} // namespace
