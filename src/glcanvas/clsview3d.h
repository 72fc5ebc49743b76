#pragma once
// The dockable 3D view: a bar of view tools over the OpenGL canvas and the
// numeric side panel. Every per-view state lives in the settings list
// "View3DPanel", which the canvas reads when it draws and navigation writes
// back after every change; the list travels with the layout text.
#include <array>
#include <memory>

#include "core/clsconflistcontainer.h"
#include "panel/clsobjectpickermenu.h"
#include "panel/clswxpanelex.h"

class BitmapPanel_cls;
class GLAttributeChooser;
class GLCanvas_cls;
class GLNumericalPanel_cls;
class SceneObj_cls;
class SplittableWindow_cls;
class TextButton_cls;
class wxCheckBox;
class wxStaticText;
struct DirFrame;
struct ViewState;

class View3D_cls : public wxPanelEX, public ConfListContainer_cls {
public:
    explicit View3D_cls(wxWindow* parent);
    ~View3D_cls() override;

    // One refresh request: "IDLE", "ALL" or the view's own name "VIEW3D".
    void OnRequest(const wxString& text);
    // Toggles, coordinate label and active state from the settings.
    void UpdateToolbar();
    void UpdateNumericalPanelShown();
    bool IsCameraBound() const;
    bool IsStereoOutput() const;
    // Copies the scene's active object into the mirror items.
    void ReadActiveObjectValues();

    void SetViewPosition(double x, double y, double z);
    void WriteViewFrame(const DirFrame& frame);
    // The point on the viewing ray at the pivot's distance.
    std::array<double, 3> GetViewCenter(const ViewState& state) const;
    // Checks the box, makes this the active view and posts its refresh.
    void SetActiveView();
    // Copies the settings into the canvas before it draws.
    void ApplySettingsToCanvas();

    GLCanvas_cls* GetCanvas() const { return canvas; }
    GLNumericalPanel_cls* GetNumericPanel() const { return numericPanel; }
    // The object and camera picker of the side panel (tests hand its menus elsewhere).
    ObjectPickerMenu& GetPicker() { return picker; }

    ConfItem numPanelShown{ConfItemKind_Bool};
    ConfItem closedItems{ConfItemKind_StringList};
    ConfItem viewPos{ConfItemKind_RealVector};
    ConfItem dirTgt{ConfItemKind_RealVector};
    ConfItem dirTop{ConfItemKind_RealVector};
    ConfItem dirRgt{ConfItemKind_RealVector};
    ConfItem euler{ConfItemKind_RealVector};
    ConfItem pivotPos{ConfItemKind_RealVector};
    ConfItem viewAngle{ConfItemKind_Real};
    ConfItem sizeOrtho{ConfItemKind_Real};
    ConfItem pivotObject{ConfItemKind_Text};
    ConfItem activeObject{ConfItemKind_Text};
    ConfItem camera{ConfItemKind_Text};
    ConfItem follow{ConfItemKind_Bool};
    ConfItem lockToCamera{ConfItemKind_Bool};
    ConfItem objPos{ConfItemKind_RealVector};
    ConfItem objRot{ConfItemKind_RealVector};
    ConfItem objQuaternion{ConfItemKind_RealVector};
    ConfItem objScale{ConfItemKind_RealVector};
    ConfItem dispGrid{ConfItemKind_Bool};
    ConfItem dispGuideObj{ConfItemKind_Bool};
    ConfItem dispLightCam{ConfItemKind_Bool};
    ConfItem loupe{ConfItemKind_Bool};
    ConfItem pivot{ConfItemKind_Bool};
    ConfItem bufSizeIdx{ConfItemKind_Choice};
    ConfItem firstBufSizeIdx{ConfItemKind_Choice};
    ConfItem wideCameraType{ConfItemKind_Choice};
    ConfItem lineWidth{ConfItemKind_Int};
    ConfItem displayNavigator{ConfItemKind_Bool};
    ConfItem displayData{ConfItemKind_Bool};
    ConfItem navigatorCoord{ConfItemKind_Int};
    ConfItem active{ConfItemKind_Bool};
    // Mirrors the active object's "UseQuaternion="; not in the list.
    ConfItem useQuaternion{ConfItemKind_Bool};

    bool glAvailable = false;
    bool axisX = false, axisY = false, axisZ = false;
    int transformMode = 0; // 0 translate, 1 rotate, 2 scale
    wxCheckBox* activeCheck = nullptr;
    wxStaticText* coordLabel = nullptr;

    // Commands of the view (bar buttons, menus and shortcuts).
    void OnToggleNumericalPanel(wxCommandEvent& event);
    void OnViewMenu(wxCommandEvent& event);
    void OnSelectMenu(wxCommandEvent& event);
    void OnCameraMenu(wxCommandEvent& event);
    void OnNavigatorMenu(wxCommandEvent& event);
    void OnCoordSelector(wxCommandEvent& event);
    void OnDisplayToggle(wxCommandEvent& event);
    void OnPickerButton(wxCommandEvent& event);
    void OnObjectDeselect(wxCommandEvent& event);
    void OnCameraCommand(wxCommandEvent& event);
    void OnFollowCamera(wxCommandEvent& event);
    void OnLockToCamera(wxCommandEvent& event);
    void OnAxisCommand(wxCommandEvent& event);
    void OnToolCommand(wxCommandEvent& event);
    void OnViewPreset(wxCommandEvent& event);
    void OnTogglePerspective(wxCommandEvent& event);
    void OnPivotCommand(wxCommandEvent& event);
    void OnPickerEntry(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

protected:
    void OnRefreshWord(const wxString& word) override;
    ConfListContainer_cls* SettingsList() override;
    void OnSettingsRead() override;
    bool OnStepNavigation() override;

private:
    void BuildBar();
    // The display toggles of the bar: button, the setting it switches, its
    // command id, images and tip, in bar order.
    struct ToggleRow {
        BitmapPanel_cls* View3D_cls::*button;
        ConfItem View3D_cls::*item;
        int id;
        const char* images[4]; // off, on, off pressed, on pressed
        const char* tip;
    };
    static const std::array<ToggleRow, 7>& ToggleRows();
    // Values read from a layout outside their range are clamped, with a log record.
    void ClampReadValues();
    void PlaceEyeOnAxis(const double direction[3]);
    void ReloadCanvasView();
    void PivotToActive(SceneObj_cls& object);
    void RecordCameraWrite(const wxString& undoName, bool position, bool rotation);

    GLCanvas_cls* canvas = nullptr; // child window
    GLNumericalPanel_cls* numericPanel = nullptr;
    std::unique_ptr<GLAttributeChooser> glAttributes;
    wxWindow* placeholder = nullptr;
    BitmapPanel_cls* navigatorToggle = nullptr;
    BitmapPanel_cls* dataToggle = nullptr;
    BitmapPanel_cls* gridToggle = nullptr;
    BitmapPanel_cls* guideToggle = nullptr;
    BitmapPanel_cls* lightToggle = nullptr;
    BitmapPanel_cls* loupeToggle = nullptr;
    BitmapPanel_cls* pivotToggle = nullptr;
    TextButton_cls* viewButton = nullptr;
    TextButton_cls* selectButton = nullptr;
    TextButton_cls* cameraButton = nullptr;
    TextButton_cls* navigatorButton = nullptr;
    ObjectPickerMenu picker;

    wxDECLARE_EVENT_TABLE();
};

// Writes the first n components of a float-vector item into the object's
// parameter group at the current time as undoable key commands.
void WriteObjectGroup(SceneObj_cls& object, const wxString& groupName, const ConfItem& item, int n);
