#pragma once
// Word completion of the console and the text editor: two program-wide word
// dictionaries (Lua with the scene scripting modules, GLSL with the material
// uniforms), the rules that find the word before the caret, and the match of
// a "."-separated word against a dictionary.
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class CompletionTree_cls;

// One word of a dictionary, stored exactly as offered ("Rename(",
// "Delete()", "ActiveObj"); its child holds the words that may follow it
// after a point.
struct CompletionNode {
    wxString word;
    std::unique_ptr<CompletionTree_cls> child;
};

// An ordered list of words; insertion order is the order of the candidates.
class CompletionTree_cls {
public:
    CompletionTree_cls() = default;
    ~CompletionTree_cls();
    CompletionTree_cls(const CompletionTree_cls&) = delete;
    CompletionTree_cls& operator=(const CompletionTree_cls&) = delete;

    // Appends a word; the tree takes the child.
    void Add(const wxString& word, std::unique_ptr<CompletionTree_cls> child = nullptr);
    // Removes every word (the storage stays for the next fill).
    void DeleteNodes();
    // Removes every word and frees the storage.
    void Release();
    // The candidates for the path parts from the depth on, and the length of
    // the prefix they share.
    wxArrayString Match(const wxArrayString& path, size_t depth, size_t& commonLength) const;
    // Append the Lua and the GLSL vocabularies.
    void BuildLuaApi();
    void BuildGlsl();

    size_t GetCount() const { return mNodes.size(); }
    const CompletionNode& GetNode(size_t i) const { return *mNodes[i]; }

private:
    std::vector<std::unique_ptr<CompletionNode>> mNodes;
};

// The fixed vocabulary and the scene's object names (rebuilt at each
// completion inside a quoted text).
struct CompletionDictionary {
    CompletionTree_cls words;
    CompletionTree_cls objectNames;
};

// True when the words are equal, or when the node word ends with "(" and the
// typed word starts with it and ends with ")" (a call with its arguments).
bool MatchesCompletionWord(const wxString& nodeWord, const wxString& typed);
// Separators of words before the caret; positions are relative to `from`, -1 for none.
int FindWordSeparator(const wxString& text, size_t from);
int FindOpenQuote(const wxString& text, wxUniChar open, wxUniChar close);
int FindFreeBlank(const wxString& text);
// Where the word that ends at the column begins.
size_t FindWordStart(const wxString& line, size_t column);
// The completed text for the word before the column, with the candidates,
// the display items (each the whole text that would replace the word) and
// the word; empty when nothing matches.
wxString BuildCompletion(CompletionDictionary& dictionary, const wxString& line, size_t column,
                         wxArrayString& candidates, wxArrayString& displayItems, wxString& word);

// Owned by the program-wide objects.
inline CompletionDictionary* gLuaCompletion = nullptr;
inline CompletionDictionary* gGlslCompletion = nullptr;
