#pragma once
// Window and command ids of the main window, the panels and their menus, in
// one place. The values are fixed: shortcut tables, posted commands and
// layouts refer to them by number, so a new id takes a free number and an
// existing one never moves.

namespace CommandId {

// ---------------------------------------------------------------- ribbon tools
inline constexpr int kToolOpenProject = 5005;
inline constexpr int kToolOpenRecent = 5006;
inline constexpr int kToolSaveProject = 5007;
inline constexpr int kToolSaveProjectAs = 5008;
inline constexpr int kToolSceneConfigure = 5009;
inline constexpr int kToolUndo = 5010;
inline constexpr int kToolRedo = 5011;
inline constexpr int kToolPreference = 5012;
inline constexpr int kToolCache = 5013;
inline constexpr int kToolClearTextureCache = 5014;
inline constexpr int kToolClearMeshCache = 5015;
inline constexpr int kToolAddObject = 5016;
inline constexpr int kToolBox = 5017;
inline constexpr int kToolSphere = 5018;
inline constexpr int kToolPlane = 5019;
inline constexpr int kToolCone = 5020;
inline constexpr int kToolCylinder = 5021;
inline constexpr int kToolMesh = 5022;
inline constexpr int kToolText = 5023;
inline constexpr int kToolCustomGrid = 5024;
inline constexpr int kToolParallelLight = 5026;
inline constexpr int kToolPointLight = 5027;
inline constexpr int kToolSpotLight = 5028;
inline constexpr int kToolCamera = 5029;
inline constexpr int kToolEmpty = 5030;
inline constexpr int kToolWorld = 5031;
inline constexpr int kToolDuplicate = 5032;
inline constexpr int kToolDelete = 5033;
inline constexpr int kToolVolumeBox = 5034;
inline constexpr int kToolIsosurface = 5035;
inline constexpr int kToolParticle = 5036;
inline constexpr int kToolStreamline = 5037;
inline constexpr int kToolHeightField = 5038;
inline constexpr int kToolInfo = 5039;
inline constexpr int kToolHelp = 5040;
inline constexpr int kToolShowTooltip = 5041;
inline constexpr int kToolOpenGLInfo = 5042;
inline constexpr int kToolStatusInfo = 5043;

// Menu commands that stand for a click on the ribbon tool kToolMenuOffset lower.
inline constexpr int kToolMenuOffset = 997;
inline constexpr int kToolMenuFirst = 6001;
inline constexpr int kToolMenuLast = 6041;
constexpr int ToolMenu(int toolId) {
    return toolId + kToolMenuOffset;
}

// The tools that menus and shortcut keys also reach.
inline constexpr int kMenuSaveProjectAs = ToolMenu(kToolSaveProjectAs);
inline constexpr int kMenuClearTextureCache = ToolMenu(kToolClearTextureCache);
inline constexpr int kMenuClearMeshCache = ToolMenu(kToolClearMeshCache);
inline constexpr int kMenuBox = ToolMenu(kToolBox);
inline constexpr int kMenuSphere = ToolMenu(kToolSphere);
inline constexpr int kMenuPlane = ToolMenu(kToolPlane);
inline constexpr int kMenuCone = ToolMenu(kToolCone);
inline constexpr int kMenuCylinder = ToolMenu(kToolCylinder);
inline constexpr int kMenuMesh = ToolMenu(kToolMesh);
inline constexpr int kMenuText = ToolMenu(kToolText);
inline constexpr int kMenuCustomGrid = ToolMenu(kToolCustomGrid);
inline constexpr int kMenuParallelLight = ToolMenu(kToolParallelLight);
inline constexpr int kMenuPointLight = ToolMenu(kToolPointLight);
inline constexpr int kMenuSpotLight = ToolMenu(kToolSpotLight);
inline constexpr int kMenuCamera = ToolMenu(kToolCamera);
inline constexpr int kMenuEmpty = ToolMenu(kToolEmpty);
inline constexpr int kMenuWorld = ToolMenu(kToolWorld);
inline constexpr int kMenuDelete = ToolMenu(kToolDelete);
inline constexpr int kMenuVolumeBox = ToolMenu(kToolVolumeBox);
inline constexpr int kMenuIsosurface = ToolMenu(kToolIsosurface);
inline constexpr int kMenuParticle = ToolMenu(kToolParticle);
inline constexpr int kMenuStreamline = ToolMenu(kToolStreamline);
inline constexpr int kMenuHeightField = ToolMenu(kToolHeightField);
inline constexpr int kMenuOpenGLInfo = ToolMenu(kToolOpenGLInfo);
inline constexpr int kMenuStatusInfo = ToolMenu(kToolStatusInfo);

// ---------------------------------------------------------------- controls
inline constexpr int kPanelKindCombo = 5001;
inline constexpr int kOutputModeCombo = 5002;
inline constexpr int kDefaultKeyCombo = 5003;

// The panel bar's management buttons.
inline constexpr int kSplitTopBottom = 5045;
inline constexpr int kSplitSideBySide = 5046;
inline constexpr int kClosePanel = 5047;
inline constexpr int kPanelZoomIn = 5048;
inline constexpr int kPanelZoomOut = 5049;
inline constexpr int kHidePanelBar = 5050;
inline constexpr int kShowPanelBar = 5051;

// The render page.
inline constexpr int kRenderBackgroundColour = 5052;
inline constexpr int kRenderMaskColour = 5053;
inline constexpr int kRenderOutputPath = 5054;
inline constexpr int kRenderSnap = 5055;
inline constexpr int kRenderAnim = 5056;

// The world's fog section.
inline constexpr int kFogColour = 5057;
inline constexpr int kFogObjectColour = 5058;

// The material page's own colour buttons and clear buttons.
inline constexpr int kColouringAmbient = 5059;
inline constexpr int kColouringDiffuse = 5060;
inline constexpr int kColouringSpecular = 5061;
inline constexpr int kClearLink = 5174;
inline constexpr int kClearLinkedVolume = 5177;

// Material sections: each id plus the material's index, ten per block.
inline constexpr int kMaterialEmitColour = 5062;
inline constexpr int kMaterialDiffuseColour = 5072;
inline constexpr int kMaterialAmbientColour = 5082;
inline constexpr int kMaterialSpecularColour = 5092;
inline constexpr int kMaterialEditScript = 5102;
inline constexpr int kMaterialTextureFile = 5175;
inline constexpr int kMaterialTextureClear = 5176;
inline constexpr int kMaterialDelete = 5190;
inline constexpr int kMaterialAdd = 5300;

inline constexpr int kParticleInfoSearch = 5112;

// The timeline's toggles and frame fields.
inline constexpr int kTimelineTicMode = 5113;
inline constexpr int kTimelineKilroy = 5114;
inline constexpr int kTimelineTimeDepend = 5115;
inline constexpr int kTimelineSelectOnly = 5116;
inline constexpr int kTimelineFrameField = 5172;
inline constexpr int kTimelineSubFrameField = 5173;

// Standard bitmap buttons of the pages.
inline constexpr int kObjectDropDown = 5117;
inline constexpr int kPinToggle = 5118;
inline constexpr int kLinkToggle = 5119;

// The curve editors' buttons.
inline constexpr int kRescaleValues = 5120;
inline constexpr int kInsertKeyAtNavigator = 5121;
inline constexpr int kDeleteKeyAtNavigator = 5122;
inline constexpr int kJumpKeyPrevious = 5123;
inline constexpr int kJumpKeyNext = 5124;
inline constexpr int kLockChannel0 = 5125; // to 5128
inline constexpr int kZoomValueIn = 5129;
inline constexpr int kZoomValueOut = 5130;
inline constexpr int kZoomValueAuto = 5131;
inline constexpr int kGraphSnapping = 5156;

// The colour-curve editor's swatch, mirror and channel rotation, and the
// side panel's twelve template buttons.
inline constexpr int kColourSwatch = 5132;
inline constexpr int kFlipColour = 5133;
inline constexpr int kSwapRGB = 5134;
inline constexpr int kColourTemplate0 = 5144; // to 5155

// The 3D view's bar.
inline constexpr int kView3DActive = 5135;
inline constexpr int kView3DDataToggle = 5136;
inline constexpr int kView3DGridToggle = 5137;
inline constexpr int kView3DGuideToggle = 5138;
inline constexpr int kView3DLightToggle = 5139;
inline constexpr int kView3DLoupeToggle = 5140;
inline constexpr int kView3DPivotToggle = 5141;
inline constexpr int kView3DNavigatorToggle = 5142;
inline constexpr int kView3DCoordSelector = 5143;

// The play controls.
inline constexpr int kPlayStepping = 5157;
inline constexpr int kPlayInterval = 5158;
inline constexpr int kPlayToStart = 5162;
inline constexpr int kPlayBack = 5163;
inline constexpr int kPlayStepBack = 5164;
inline constexpr int kPlayStepForward = 5165;
inline constexpr int kPlayForward = 5166;
inline constexpr int kPlayToEnd = 5167;
inline constexpr int kPlayRepeat = 5169;
inline constexpr int kApplyDefaultKey = 5171;

inline constexpr int kAbortButton = 5168;

// Data viewer and object pages.
inline constexpr int kSendCurve = 5178; // plus the curve's index
inline constexpr int kDeleteCurve = 5188;
inline constexpr int kAddCurve = 5189;
inline constexpr int kReloadData = 5191;
inline constexpr int kExport = 5192;
inline constexpr int kExportFormat = 5193;
inline constexpr int kEditClassify = 5194;
// A volume's "Auto Scale" on the object page.
inline constexpr int kAutoScale = 5195;
inline constexpr int kVolumeBoxFile = 5196;
inline constexpr int kExporterFile = 5197;
inline constexpr int kMeshFile = 5198;
inline constexpr int kTextFont = 5199;
inline constexpr int kTextFile = 5200;
inline constexpr int kCustomGridFont = 5201;
inline constexpr int kLegendClearTarget = 5202;
inline constexpr int kLegendFont = 5203;
inline constexpr int kParticleDataFile = 5204;
inline constexpr int kParticleExportFile = 5205;
inline constexpr int kAddTexture = 5206;
inline constexpr int kDeleteTexture = 5207;
inline constexpr int kSelectTexture = 5208;
inline constexpr int kHeightFieldFile = 5294;
inline constexpr int kStreamlineFile = 5295;
inline constexpr int kOverlayFile = 5296;
inline constexpr int kSSAOColour = 5313;

// Section headers and the show/hide toggle of panels.
inline constexpr int kShowHideToggle = 5297;
inline constexpr int kSectionClose = 5298;
inline constexpr int kSectionEye = 5299;
// The modifier and data-processor pages: the add button and the "Edit"
// button of a text setting.
inline constexpr int kAddEntry = 5301;
inline constexpr int kAddFilter = 5302;
inline constexpr int kEditConfItem = 5312;

// The preference window's search path fields.
inline constexpr int kSearchPathFrom = 5314;
inline constexpr int kSearchPathTo = 5315;

// ---------------------------------------------------------------- menu commands
inline constexpr int kWake = 6000; // keeps idle events coming while something moves
inline constexpr int kEscape = 6042;
inline constexpr int kFitMinimumSize = 6043;
inline constexpr int kDataReadFinished = 6044;

// Panel kinds, in the order of their index: the first id plus the index.
inline constexpr int kPanelTimeline = 6045;
inline constexpr int kPanelOutliner = 6046;
inline constexpr int kPanelProperty = 6047;
inline constexpr int kPanelView3D = 6048;
inline constexpr int kPanelGraph = 6049;
inline constexpr int kPanelColorCurve = 6050;
inline constexpr int kPanelTextEditor = 6051;
inline constexpr int kPanelConsole = 6052;
inline constexpr int kPanelKindFirst = kPanelTimeline;
inline constexpr int kPanelKindLast = kPanelConsole;
inline constexpr int kChangeSplitDirection = 6053;
inline constexpr int kSwapPanels = 6054;
inline constexpr int kDestroyPanel = 6055;
// The context menus of the scene lists.
inline constexpr int kMenuRename = 6056;
inline constexpr int kMenuInsertKey = 6057;
inline constexpr int kShowUndo = 6058;

// The object picker: "Next", then one id per entry.
inline constexpr int kPickerNext = 6071;
inline constexpr int kPickerFirstEntry = 6072;
inline constexpr int kPickerLast = 6080;

// One id per recent project; the list never shows more entries than ids.
inline constexpr int kRecentFirst = 6081;
inline constexpr int kRecentLast = 6090;

inline constexpr int kZoomPlus = 6092;
inline constexpr int kZoomMinus = 6093;
inline constexpr int kCopyKey = 6094;
inline constexpr int kPasteKey = 6095;
inline constexpr int kPasteCVS = 6096;
inline constexpr int kNumericalPanel = 6097;
inline constexpr int kPanelManageButtons = 6098;

// The 3D view's camera, navigator and view commands.
inline constexpr int kCameraMenu = 6099;
inline constexpr int kSetPosition = 6100;
inline constexpr int kSetPosRot = 6101;
inline constexpr int kSetRotation = 6102;
inline constexpr int kLookAtPivot = 6103;
inline constexpr int kLookAtActive = 6104;
inline constexpr int kFollowCamera = 6105;
inline constexpr int kLockToCamera = 6106;
inline constexpr int kNavigatorMenu = 6107;
inline constexpr int kSnapX = 6108;
inline constexpr int kSnapY = 6109;
inline constexpr int kSnapZ = 6110;
inline constexpr int kLockX = 6111;
inline constexpr int kLockY = 6112;
inline constexpr int kLockZ = 6113;
inline constexpr int kTranslate = 6114;
inline constexpr int kRotate = 6115;
inline constexpr int kScale = 6116;
inline constexpr int kPivotToOrigin = 6117;
inline constexpr int kPivotToActive = 6118;
inline constexpr int kPivotToViewCenter = 6119;
inline constexpr int kFixPivotToActive = 6120;
inline constexpr int kViewFront = 6121;
inline constexpr int kViewBack = 6122;
inline constexpr int kViewRight = 6123;
inline constexpr int kViewLeft = 6124;
inline constexpr int kViewTop = 6125;
inline constexpr int kViewBottom = 6126;
inline constexpr int kTogglePerspective = 6127;

inline constexpr int kExtrapolateOff = 6128;
inline constexpr int kExtrapolateOn = 6129;
inline constexpr int kExtrapolateAllOff = 6130;
inline constexpr int kExtrapolateAllOn = 6131;

// The text buttons of the panel bars.
inline constexpr int kViewMenu = 6132;
inline constexpr int kSelectMenu = 6133;
inline constexpr int kChannelMenu = 6134;
inline constexpr int kEditMenu = 6135;
inline constexpr int kKeyMenu = 6136;
inline constexpr int kTimelineMenu = 6138;

inline constexpr int kObjectDeselect = 6171;
inline constexpr int kCopyColour = 6172;
inline constexpr int kPasteColour = 6173;
inline constexpr int kCopyColourCurve = 6174;
inline constexpr int kPasteColourCurve = 6175;
inline constexpr int kShowTimeDependent = 6176;
inline constexpr int kToggleShy = 6177;
inline constexpr int kWorkAreaIn = 6178;
inline constexpr int kWorkAreaOut = 6179;
inline constexpr int kFrameOffsetPlus1 = 6180;
inline constexpr int kFrameOffsetMinus1 = 6181;
inline constexpr int kFrameOffsetPlus10 = 6182;
inline constexpr int kFrameOffsetMinus10 = 6183;
inline constexpr int kLuaError = 6184;

// The console and the text editor.
inline constexpr int kTextClear = 5303;
inline constexpr int kTextUndo = 5304;
inline constexpr int kTextRedo = 5305;
inline constexpr int kTextCopy = 5306;
inline constexpr int kTextCut = 5307;
inline constexpr int kTextPaste = 5308;
inline constexpr int kTextApply = 5309;
inline constexpr int kTextOpen = 5310;
inline constexpr int kTextSave = 5311;
inline constexpr int kRenameText = 6059;
inline constexpr int kDeleteText = 6060;
inline constexpr int kCompletionNext = 6061;
inline constexpr int kCompletionFirst = 6062;
inline constexpr int kCompletionLast = 6070;
inline constexpr int kConsoleLogMenu = 6137;
inline constexpr int kConsoleClearLog = 6139;
inline constexpr int kConsoleUpdateLog = 6140;
// The add menu of the modifier and data-processor pages, one id per kind. The
// pages take whatever id their menu returns and ask the kind registry, so a new
// kind takes any free number.
inline constexpr int kAddTracking = 6141;
inline constexpr int kAddArrayCopy = 6142;
inline constexpr int kAddModifyApparentSize = 6143;
inline constexpr int kAddModifyParticleSize = 6144;
inline constexpr int kAddNestedVolume = 6145;
inline constexpr int kAddParticleBoolean = 6146;
inline constexpr int kAddParticleFiltering = 6147;
inline constexpr int kAddParticleTweak = 6148;
inline constexpr int kAddTrimming = 6149;
inline constexpr int kAddTexSpaceMod = 6150;
inline constexpr int kAddSequenceRemap = 6151;
inline constexpr int kAddVolumeCoord = 6152;
inline constexpr int kAddVolumeMask = 6153;
inline constexpr int kAddVolumeBoolean = 6154;
inline constexpr int kAddVolumeDownsize = 6155;
inline constexpr int kAddParticleDownsizing = 6156;
inline constexpr int kAddParticleExclude = 6157;
inline constexpr int kAddParticleMerge = 6158;
inline constexpr int kAddStreamFiltering = 6159;
inline constexpr int kAddStreamSetAlpha = 6160;
inline constexpr int kAddStreamTransform = 6161;
// The add menu of the scene filter page, one id per filter kind.
inline constexpr int kAddExposure = 6162;
inline constexpr int kAddBlur = 6163;
inline constexpr int kAddFocalBlur = 6164;
inline constexpr int kAddGlare = 6165;
inline constexpr int kAddRemoveAlpha = 6166;
inline constexpr int kAddOverlay = 6167;
inline constexpr int kAddLegend = 6168;
inline constexpr int kAddSSAO = 6169;
inline constexpr int kAddFilterDepth = 6170;

} // namespace CommandId
