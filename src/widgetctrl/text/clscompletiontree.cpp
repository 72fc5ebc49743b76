/*
 * Finds completions for the word in front of a cursor. BuildCompletion isolates that word with
 * FindWordStart, splits it at the points into a path and hands the path to Match, which descends
 * one tree level per part and returns the candidates with the length of their common beginning.
 * BuildLuaApi and BuildGlsl supply the known words. Behind an open double quote a list of scene
 * object names is searched instead. A tree owns its nodes, and a node owns its child tree.
 */
#include "widgetctrl/text/clscompletiontree.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "sceneobj/clssceneobjctrl.h"

CompletionTree_cls::~CompletionTree_cls() = default;

// A null child makes the word a leaf. Words are appended without a check for duplicates.
void CompletionTree_cls::Add(const wxString& word, std::unique_ptr<CompletionTree_cls> child) {
    auto node = std::make_unique<CompletionNode>();
    node->word = word;
    node->child = std::move(child);
    mNodes.push_back(std::move(node));
}

void CompletionTree_cls::DeleteNodes() {
    mNodes.clear();
}

void CompletionTree_cls::Release() {
    mNodes.clear();
    // clear() keeps the vector's capacity, which suits DeleteNodes before a refill; this also asks
    // for the storage back.
    mNodes.shrink_to_fit();
}

bool MatchesCompletionWord(const wxString& nodeWord, const wxString& typed) {
    if (nodeWord == typed) return true;
    // A word ending in an open bracket also matches the finished call: "Object(" matches
    // "Object("Cube")", so the words of its child can be offered behind it.
    return typed.StartsWith(nodeWord) && nodeWord.EndsWith("(") && typed.EndsWith(")");
}

wxArrayString CompletionTree_cls::Match(const wxArrayString& path, size_t depth, size_t& commonLength) const {
    wxArrayString candidates;
    commonLength = 0;
    // The path is used up, so each word of this level is offered. The common length stays 0, as
    // nothing of the next word has been typed.
    if (depth >= path.GetCount()) {
        for (const auto& node : mNodes)
            candidates.Add(node->word);
        return candidates;
    }
    const wxString& part = path[depth];
    for (const auto& node : mNodes) {
        if (MatchesCompletionWord(node->word, part)) {
            // A full match with a child settles the path, and candidates gathered so far are
            // dropped. Without a child the word competes with longer ones: "else" yields both
            // "else" and "elseif".
            if (node->child) return node->child->Match(path, depth + 1, commonLength);
            candidates.Add(node->word);
        } else if (node->word.StartsWith(part)) {
            // A module word leads on into its child.
            candidates.Add(node->child && !node->word.EndsWith("(") ? node->word + "." : node->word);
        }
    }
    if (candidates.size() == 1) {
        commonLength = candidates[0].length();
    } else if (candidates.size() > 1) {
        const wxString& first = candidates[0];
        // n starts at the length of the first candidate and can only shrink: "SetVisibility(" and
        // "SetValidity(" bring it from 14 down to 4, for "SetV".
        size_t n = first.length();
        for (const wxString& c : candidates) {
            size_t k = 0;
            while (k < n && k < c.length() && c[k] == first[k])
                ++k;
            n = k;
        }
        commonLength = n;
    }
    return candidates;
}

namespace {

std::unique_ptr<CompletionTree_cls> Words(std::initializer_list<const char*> words) {
    auto tree = std::make_unique<CompletionTree_cls>();
    for (const char* w : words)
        tree->Add(w);
    return tree;
}

} // namespace

// The endings of the words matter: "()" is a complete call, "(" waits for arguments, and a closing
// quote character as in GetParameterLink leaves a string open, so that the next completion offers
// object names. Call this on an empty tree, or the words appear twice.
void CompletionTree_cls::BuildLuaApi() {
    auto active = Words({"Delete()", "Rename(", "GetVisibility()", "GetValid()", "GetShy()", "SetVisibility(",
                         "SetValidity(", "SetShy(", "GetParameterLink(\"", "SetParameterLink(\""});
    auto selected = Words({"Delete()", "MoveTo(", "SetChildTo(", "SetVisibility(", "SetValidity("});
    auto ops = std::make_unique<CompletionTree_cls>();
    // Moving hands the child tree over and leaves the local pointer null, so a child has to be
    // filled before it is added.
    ops->Add("ActiveObj", std::move(active));
    for (const char* w :
         {"AddPrimitive(", "AddCamera(", "AddLight(", "AddMesh(", "AddEmpty(", "AddWorld(", "AddVolumeBox(",
          "AddParticle(", "AddStreamline(", "AddHeightField(", "DeleteObject(", "SelectObject(",
          "DeselectObject(", "SetVisibility(", "SetValidity("})
        ops->Add(w);
    ops->Add("SelectedObject", std::move(selected));

    auto object = Words({"GetShy()", "SetShy(", "GetVisibility()", "SetVisibility(", "GetValidity()",
                         "SetValidity(", "GetConfList()", "GetConfItem(", "GetAttribList()"});
    object->Add("GetAttrib(", Words({"GetConfList()", "GetConfItem("}));
    auto group = Words({"GetDimension()", "GetValueAt", "SetValueAt", "GetLink", "SetLink", "GetShy",
                        "SetShy", "GetUseExpression", "SetUseExpression", "GetExpression", "SetExpression",
                        "GetTimeDependency", "SetTimeDependency"});
    auto data = Words({"GetName(", "GetActiveObject(", "GetParent(", "GetChild(", "GetChildList(",
                       "GetPosition(", "GetRotationEuler(", "GetScale("});
    data->Add("Object(", std::move(object));
    data->Add("ParamGroup(", std::move(group));

    Add("Ops", std::move(ops));
    Add("Data", std::move(data));
    Add("This", Words({"GetValueAt", "GetKeyNum"}));
    for (const char* w : {"assert", "break", "collectgarbage", "do", "else", "elseif", "end", "error", "for",
                          "function", "if", "ipairs", "local", "load", "loadfile"})
        Add(w);
    Add("math",
        Words({"abs",  "acos",   "asin",       "atan", "ceil",       "cos", "deg",         "exp",  "floor",
               "fmod", "huge",   "log",        "max",  "maxinteger", "min", "mininterger", "modf", "pi",
               "rad",  "random", "randomseed", "sin",  "sqrt",       "tan", "tointeger",   "type", "ult"}));
    for (const char* w :
         {"next", "pairs", "print", "repeat", "return", "rawequal", "rawget", "rawlen", "rawset", "select"})
        Add(w);
    Add("string", Words({"byte", "char", "dump", "find", "format", "gmatch", "gsub", "len", "lower", "match",
                         "rep", "reverse", "sub", "upper"}));
    Add("table", Words({"concat", "insert", "pack", "remove", "sort", "unpack"}));
    for (const char* w : {"then", "tonumber", "tostring", "type", "until", "while"})
        Add(w);
}

// Fills one flat level except for gl_FrontMaterial and gl_Fog, whose children are offered once the
// word itself is matched.
void CompletionTree_cls::BuildGlsl() {
    for (const char* w : {"ambient",      "auto",
                          "break",        "case",
                          "char",         "clamp",
                          "const",        "constantAttenuation",
                          "continue",     "default",
                          "diffuse",      "do",
                          "dot",          "double",
                          "else",         "enum",
                          "extern",       "float",
                          "for",          "gl_FragCoord",
                          "gl_FragColor", "gl_FrontLightProduct"})
        Add(w);
    Add("gl_FrontMaterial", Words({"shininess"}));
    Add("gl_LightSource");
    Add("gl_Fog", Words({"color", "density", "end", "start"}));
    for (const char* w : {"if",
                          "int",
                          "linearAttenuation",
                          "length",
                          "long",
                          "mix",
                          "normalize",
                          "position",
                          "quadraticAttenuation",
                          "register",
                          "return",
                          "short",
                          "signed",
                          "sizeof",
                          "specluar",
                          "spotDirection",
                          "static",
                          "struct",
                          "switch",
                          "texture2D",
                          "typedef",
                          "union",
                          "uniform",
                          "unsigned",
                          "varying",
                          "vec3",
                          "vec4",
                          "void",
                          "volatile",
                          "while"})
        Add(w);
}

// Returns the position of a quote that marks unclosed text, or -1 when the quotes balance.
int FindOpenQuote(const wxString& text, wxUniChar open, wxUniChar close) {
    const int opens = CountOccurrences(text, wxString(open));
    if (open == close) {
        if (opens == 1) return text.Find(open);
        // With three or more, the second quote closes the first pair. FindWordStart goes on behind
        // it with two fewer, until the single open one is left.
        if (opens >= 3 && opens % 2 == 1) return static_cast<int>(text.find(open, text.find(open) + 1));
        return -1;
    }
    if (CountOccurrences(text, wxString(close)) >= opens) return -1;
    return text.Find(open);
}

int FindFreeBlank(const wxString& text) {
    const int p = text.Find(' ');
    if (p == wxNOT_FOUND) return -1;
    const wxString before = text.Left(static_cast<size_t>(p));
    // A blank inside a string or an unfinished argument list belongs to the word, so Object("My
    // Cube") stays in one piece.
    if (CountOccurrences(before, "\"") % 2 != 0) return -1;
    if (CountOccurrences(before, ")") < CountOccurrences(before, "(")) return -1;
    return p;
}

// The result counts from the given start, not from the start of the text. Separators are tried in
// list order rather than by position, which suffices because FindWordStart repeats the search
// until none is left.
int FindWordSeparator(const wxString& text, size_t from) {
    const wxString t = from < text.length() ? text.Mid(from) : wxString();
    for (const char* c : {"\t", "{", "}", "=", ";"}) {
        const int p = t.Find(c);
        if (p != wxNOT_FOUND) return p;
    }
    const int q = FindOpenQuote(t, '"', '"');
    if (q >= 0) return q;
    return FindFreeBlank(t);
}

size_t FindWordStart(const wxString& line, size_t column) {
    const wxString prefix = line.Left(column);
    size_t start = 0;
    for (;;) {
        const int k = FindWordSeparator(prefix, start);
        if (k < 0) return start;
        // Steps past the separator, so start grows on each pass and the loop ends. In "x = Da" the
        // equals sign moves it to 3 and the blank to 4, which leaves "Da".
        start += static_cast<size_t>(k) + 1;
    }
}

wxString BuildCompletion(CompletionDictionary& dictionary, const wxString& line, size_t column,
                         wxArrayString& candidates, wxArrayString& displayItems, wxString& word) {
    // A column beyond the end of the line would make the length taken below too large.
    column = std::min(column, line.length());
    const size_t start = FindWordStart(line, column);
    word = line.Mid(start, column - start);
    // FindWordStart stops right behind a quote when that quote is still open, so the character
    // before the word tells whether a string is being typed.
    const bool quoted = start > 0 && line[start - 1] == '"';
    wxArrayString path;
    const CompletionTree_cls* tree = &dictionary.words;
    if (quoted) {
        // Refilled on each call, so the names follow the scene as it is now.
        dictionary.objectNames.DeleteNodes();
        wxArrayString names;
        REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.CollectNames(names);
        for (const char* extra : {"Position", "Rotation", "Scale"})
            names.Add(extra);
        for (const wxString& n : names)
            dictionary.objectNames.Add(n);
        // A name is not split at points. Right behind the quote the word is empty, and since every
        // name starts with an empty text, all are offered.
        path.Add(word);
        tree = &dictionary.objectNames;
    } else {
        // Works on a copy, because word goes back to the caller and its last character is tested
        // below.
        wxString rest = word;
        while (!rest.empty())
            path.Add(TakeFirstToken(rest, "."));
    }
    size_t common = 0;
    candidates = tree->Match(path, 0, common);
    displayItems.Clear();
    // displayItems is already empty here, and word is set even when nothing matches.
    if (candidates.empty()) return wxString();
    const wxString commonText = candidates[0].Left(common);
    if (quoted) {
        displayItems = candidates;
        return commonText;
    }
    const size_t n = path.GetCount();
    // Behind a final point the last part is complete and belongs to the prefix; otherwise the
    // candidates replace it. "Data.GetP" keeps "Data." as prefix, shows "Data.GetParent(" and
    // "Data.GetPosition(", and returns "Data.GetP".
    const bool endsWithPoint = n > 0 && path[n - 1] != commonText && word.EndsWith(".");
    const size_t front = endsWithPoint ? n : (n > 0 ? n - 1 : 0);
    wxString prefix;
    for (size_t i = 0; i < front; ++i)
        prefix << path[i] << ".";
    for (const wxString& c : candidates)
        displayItems.Add(prefix + c);
    return prefix + commonText;
}
