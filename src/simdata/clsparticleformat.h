#pragma once
// The user's description of a particle file: text or binary, one particle per
// line/record or one block per field, and the header and body fields in file
// order. Particle files have no fixed layout, so every reader works from this.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clsconflistcontainer.h"

class Particle_cls;

// Header fields, by code.
enum ParticleHeaderField : int32_t {
    ParticleHeaderField_ParticleNumber = 0,
    ParticleHeaderField_Time = 1,
    ParticleHeaderField_Dummy = 2,
    ParticleHeaderField_Dummyx3 = 3,
    ParticleHeaderField_Dummyx10 = 4,
    ParticleHeaderField_Count = 5,
};

// Body fields, by code; 12 to 17 exist in the text list only.
enum ParticleBodyField : int32_t {
    ParticleBodyField_XYZ = 0,
    ParticleBodyField_VXVYVZ = 1,
    ParticleBodyField_Type = 2,
    ParticleBodyField_Size = 3,
    ParticleBodyField_ID = 4,
    ParticleBodyField_IDLongLong = 5,
    ParticleBodyField_Value0 = 6,
    ParticleBodyField_Value1 = 7,
    ParticleBodyField_Value2 = 8,
    ParticleBodyField_Dummy = 9,
    ParticleBodyField_Dummyx3 = 10,
    ParticleBodyField_Dummyx10 = 11,
    ParticleBodyField_X = 12,
    ParticleBodyField_Y = 13,
    ParticleBodyField_Z = 14,
    ParticleBodyField_VX = 15,
    ParticleBodyField_VY = 16,
    ParticleBodyField_VZ = 17,
    ParticleBodyField_Count = 18,
};

// Data types of "DataType=".
constexpr int32_t kParticleDataText = 0;
constexpr int32_t kParticleDataBinary = 1;

// Name of a body code in the binary (1) or text (0) table; empty outside it.
wxString BodyFieldName(int32_t code, int32_t dataType);
// Code of a body name in the binary (1) or text (0) table; -1 when unknown.
int32_t BodyFieldCode(const wxString& name, int32_t dataType);
// Code of a header name; -1 when unknown.
int32_t HeaderFieldCode(const wxString& name);
wxString HeaderFieldName(int32_t code);
// Sizes by code: binary bytes, text lines of a header field; binary bytes,
// text tokens (horizontal) and text lines (vertical) of a body field.
int32_t HeaderFieldBytes(int32_t code);
int32_t HeaderFieldLines(int32_t code);
int32_t BodyFieldBytes(int32_t code);
int32_t BodyFieldTokens(int32_t code);
int32_t BodyFieldLines(int32_t code);

class ParticleFormat_cls : public ConfListContainer_cls {
public:
    ParticleFormat_cls(Particle_cls* owner, const wxString& objectName);
    ~ParticleFormat_cls() override;

    // Names the settings list "SceneObj::<object name>::Format".
    void SetOwnerName(const wxString& objectName);
    // Whether the binary (1) or text (0) body list holds the name exactly.
    bool BodyHasField(const wxString& name, int32_t dataType) const;
    // Undoable swaps of the fields at row and row + delta: of the header
    // list, or of the body list of the current "DataType=". A swap that
    // would leave the list changes nothing and records nothing.
    bool MoveHeaderField(int row, const wxString& objectName, int delta);
    bool MoveBodyField(int row, const wxString& objectName, int delta);
    // Undoable inserts (a copy of the field at row before it; the default
    // first field into an empty list) and deletes at row, and the whole list
    // replaced by names; each is one undo step, and an edit that would change
    // nothing records nothing.
    bool InsertHeaderField(int row, const wxString& objectName);
    bool DeleteHeaderField(int row, const wxString& objectName);
    bool SetHeaderFields(const wxArrayString& names, const wxString& objectName);
    bool InsertBodyField(int row, const wxString& objectName);
    bool DeleteBodyField(int row, const wxString& objectName);
    bool SetBodyFields(const wxArrayString& names, const wxString& objectName);
    // The body list of the current "DataType=".
    const wxArrayString& CurrentBodyList() const;

    Particle_cls* mpOwner; // not owned
    wxArrayString mHeaderList;
    wxArrayString mBodyBinaryList;
    wxArrayString mBodyAsciiList;

    ConfItem mDataType{ConfItemKind_Choice};
    ConfItem mArrayDirection{ConfItemKind_Choice};
    ConfItem mPreSortByID{ConfItemKind_Bool};
    ConfItem mRemoveDupli{ConfItemKind_Bool};
    ConfItem mHeaderItem{ConfItemKind_StringList};
    ConfItem mBodyBinaryItem{ConfItemKind_StringList};
    ConfItem mBodyAsciiItem{ConfItemKind_StringList};

private:
    bool SwapListFields(ConfItem& item, wxArrayString& list, int row, const wxString& objectName, int delta);
    // Records the list's block before and after it took the new entries.
    bool ReplaceList(ConfItem& item, wxArrayString& list, const wxArrayString& entries,
                     const wxString& objectName);
    bool InsertField(ConfItem& item, wxArrayString& list, int row, const wxString& first,
                     const wxString& objectName);
    bool DeleteField(ConfItem& item, wxArrayString& list, int row, const wxString& objectName);
};
