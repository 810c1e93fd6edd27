/*
 * Fills a Lua state with the classes and callback constructors that scripts can use. Constant
 * tables list the register functions module by module, and Bind walks them in a fixed order
 * through one registrar, opening and closing modules around them. Callback constructors come from
 * a separate list built by macros; each carries a dotted module path, and filtered passes over
 * that list place them once the classes of the module in question are in. Registration depends on
 * which module is open, so every begin needs its matching end, and the constructor passes must
 * start from the global table.
 */
#include "LuaBinder.h"

#include <charconv>
#include <chrono>
#include <string>
#include <vector>

#include "assets/AssetCallbackTypes.h"
#include "lua/Registrar.h"
#include "lua/State.h"
#include "scripting/DelegateFactory.h"
#include "scripting/FrameworkCallbackTypes.h"
#include "scripting/PlatformCallbackTypes.h"
#include "scripting/Wraps.h"

namespace Orv {

namespace {

using RegisterFn = void (*)(lua::Registrar&);

// One place in the order. A class that is not built yet keeps its place with a null function,
// so that it is filled in where it stands and nothing moves.
struct Entry {
    // A label for the reader of the table. The register function receives only the registrar, and
    // the name scripts see is the one it passes on itself, as the ListView wraps do with
    // BeginClass. Changing the label renames nothing in Lua.
    const char* name;
    // May be null, which RegisterAll takes as a place that is kept but skipped.
    RegisterFn reg;
};

// The array is taken by reference so that N is deduced from the table, and a new row needs no
// count updated anywhere. The caller must already have opened the module the classes belong to.
template <size_t N>
void RegisterAll(lua::Registrar& r, const Entry (&entries)[N]) {
    // Rows run strictly from top to bottom, so a table's order is its registration order. In
    // kGlobalClasses the first and third rows are null, which makes SceneLoadManager the first
    // class registered and UIRoot2d the second.
    for (const Entry& e : entries)
        if (e.reg) e.reg(r);
}

// The global table: 38 classes, the framework's 33 among five of the platform's.
constexpr Entry kGlobalClasses[] = {
    {"(bridge debug log)", nullptr},
    {"SceneLoadManager", &SceneLoadManagerWrap::Register},
    {"(bridge profiler)", nullptr},
    {"UIRoot2d", &UIRoot2dWrap::Register},
    {"FileLogger", &FileLoggerWrap::Register},
    {"LogSys", &LogSysWrap::Register},
    {"(web-view plug-in view)", &WebViewObjectWrap::Register},
    {"WebViewMgr", &WebViewMgrWrap::Register},
    {"ParticleRenderSortingOrder", &ParticleRenderSortingOrderWrap::Register},
    {"GestureSlider", &GestureSliderWrap::Register},
    {"WaterWaveEffect", &WaterWaveEffectWrap::Register},
    {"CombineTest", &CombineTestWrap::Register},
    {"UIDrawRadar", &UIDrawRadarWrap::Register},
    {"AnimatorCtrl", &AnimatorCtrlWrap::Register},
    {"SpineObjSortCtrl", &SpineObjSortCtrlWrap::Register},
    {"TimelineCtrl", &TimelineCtrlWrap::Register},
    {"UniGifImage", &UniGifImageWrap::Register},
    {"GifAspectFitter", &GifAspectFitterWrap::Register},
    {"MoviePlayBehaviour", &MoviePlayBehaviourWrap::Register},
    {"LongPressOrClickEventTrigger", &LongPressOrClickEventTriggerWrap::Register},
    {"(rich-text mesh text)", &RichMeshTextWrap::Register},
    {"KelGameApplication", &KelGameApplicationWrap::Register},
    {"BookPro", &BookProWrap::Register},
    {"DESEncrypt", &DESEncryptWrap::Register},
    {"AESEncrypt", &AESEncryptWrap::Register},
    {"Base64Encrypt", &Base64EncryptWrap::Register},
    {"ParticleAutoDestruction", &ParticleAutoDestructionWrap::Register},
    {"FilterWord", &FilterWordWrap::Register},
    {"TimelineUnit", &TimelineUnitWrap::Register},
    {"MapObjectScript", &MapObjectScriptWrap::Register},
    {"Slide3DComponent", &Slide3DComponentWrap::Register},
    {"MonuseEvent", &MonuseEventWrap::Register},
    {"UIFollow", &UIFollowWrap::Register},
    {"RayCastHitControl", &RayCastHitControlWrap::Register},
    {"UiPinchZoom", &UiPinchZoomWrap::Register},
    {"SilentUpdateMgr", &SilentUpdateMgrWrap::Register},
    {"RecordeBundles", &RecordeBundlesWrap::Register},
    {"PostEffectBase", &PostEffectBaseWrap::Register},
};

// The engine module: the stand-in's classes that framework members take or return.
constexpr Entry kEngineClasses[] = {
    {"Object", &Engine_ObjectWrap::Register},
    {"GameObject", &Engine_GameObjectWrap::Register},
    {"Component", &Engine_ComponentWrap::Register},
    {"Behaviour", &Engine_BehaviourWrap::Register},
    {"Transform", &Engine_TransformWrap::Register},
    {"RectTransform", &Engine_RectTransformWrap::Register},
    {"IEnumerator", &Engine_IEnumeratorWrap::Register},
    {"Time", &Engine_TimeWrap::Register},
    {"Application", &Engine_ApplicationWrap::Register},
    {"Debug", &Engine_DebugWrap::Register},
    {"Texture", &Engine_TextureWrap::Register},
    {"Texture2D", &Engine_Texture2DWrap::Register},
    {"RenderTexture", &Engine_RenderTextureWrap::Register},
    {"Sprite", &Engine_SpriteWrap::Register},
    {"SpriteAtlas", &Engine_SpriteAtlasWrap::Register},
    {"TextAsset", &Engine_TextAssetWrap::Register},
    {"Material", &Engine_MaterialWrap::Register},
    {"VideoClip", &Engine_VideoClipWrap::Register},
    {"SkeletonDataAsset", &Engine_SkeletonDataAssetWrap::Register},
    {"BindingAsset", &Engine_BindingAssetWrap::Register},
    {"PlayableAsset", &Engine_PlayableAssetWrap::Register},
    {"AudioClip", &Engine_AudioClipWrap::Register},
    {"AudioSource", &Engine_AudioSourceWrap::Register},
    {"Camera", &Engine_CameraWrap::Register},
    {"Canvas", &Engine_CanvasWrap::Register},
    {"PlayableDirector", &Engine_PlayableDirectorWrap::Register},
    {"TrackAsset", &Engine_TrackAssetWrap::Register},
    {"PlayableBinding", &Engine_PlayableBindingWrap::Register},
};

// The engine module's UI sub-modules.
constexpr Entry kEngineUiClasses[] = {
    {"Graphic", &Engine_UI_GraphicWrap::Register},
    {"Image", &Engine_UI_ImageWrap::Register},
    {"RawImage", &Engine_UI_RawImageWrap::Register},
    {"TextGraphic", &Engine_UI_TextGraphicWrap::Register},
    {"Text", &Engine_UI_TextWrap::Register},
    {"DistanceFieldText", &Engine_UI_DistanceFieldTextWrap::Register},
    {"Selectable", &Engine_UI_SelectableWrap::Register},
    {"Button", &Engine_UI_ButtonWrap::Register},
    {"Toggle", &Engine_UI_ToggleWrap::Register},
    {"AxisValue", &Engine_UI_AxisValueWrap::Register},
    {"Slider", &Engine_UI_SliderWrap::Register},
    {"Scrollbar", &Engine_UI_ScrollbarWrap::Register},
    {"InputField", &Engine_UI_InputFieldWrap::Register},
    {"ScrollRect", &Engine_UI_ScrollRectWrap::Register},
    {"MeshBuilder", &Engine_UI_MeshBuilderWrap::Register},
};
// The event classes have a table of their own because they go into a separate module,
// Engine.Events, and RegisterAll puts a whole table into whichever module is open.
constexpr Entry kEngineEventClasses[] = {
    {"UIEvent", &Engine_Events_UIEventWrap::Register},
    {"UIEventBool", &Engine_Events_UIEventBoolWrap::Register},
    {"UIEventFloat", &Engine_Events_UIEventFloatWrap::Register},
    {"UIEventString", &Engine_Events_UIEventStringWrap::Register},
    {"UIEventVector2", &Engine_Events_UIEventVector2Wrap::Register},
};
// Registered into Engine.EventSystems, after the Engine.Events module has been closed.
constexpr Entry kEngineEventSystemClasses[] = {
    {"PointerEventData", &Engine_EventSystems_PointerEventDataWrap::Register},
    {"UIInput", &Engine_EventSystems_UIInputWrap::Register},
    {"Input", &Engine_EventSystems_InputWrap::Register},
};

// The engine module's video sub-module.
constexpr Entry kEngineVideoClasses[] = {
    {"VideoPlayer", &Engine_Video_VideoPlayerWrap::Register},
};

// The list stand-ins' package module.
constexpr Entry kListViewClasses[] = {
    {"IScrollerDelegate", &ListView_IScrollerDelegateWrap::Register},
    {"ScrollerCellView", &ListView_ScrollerCellViewWrap::Register},
    {"Scroller", &ListView_ScrollerWrap::Register},
    {"LoopListViewItem", &ListView_LoopListViewItemWrap::Register},
    {"LoopListView", &ListView_LoopListViewWrap::Register},
    {"LoopListViewInitParam", &ListView_LoopListViewInitParamWrap::Register},
};

// The framework module Orv: 94 classes.
constexpr Entry kOrvClasses[] = {
    {"KelDirectoryStringString", &Orv_KelDirectoryStringStringWrap::Register},
    {"Live2dModel", &Orv_Live2dModelWrap::Register},
    {"Live2dPlayer", &Orv_Live2dPlayerWrap::Register},
    {"UIHelper", &Orv_UIHelperWrap::Register},
    {"TiledMapComponent", &Orv_TiledMapComponentWrap::Register},
    {"SDKCenter", &Orv_SDKCenterWrap::Register},
    {"Account", &Orv_AccountWrap::Register},
    {"GameAnalytics", &Orv_GameAnalyticsWrap::Register},
    {"Share", &Orv_ShareWrap::Register},
    {"LocalPush", &Orv_LocalPushWrap::Register},
    {"RemotePush", &Orv_RemotePushWrap::Register},
    {"Admob", &Orv_AdmobWrap::Register},
    {"Unzip", &Orv_UnzipWrap::Register},
    {"UnzipEvent", &Orv_UnzipEventWrap::Register},
    {"Md5", &Orv_Md5Wrap::Register},
    {"SQLite", &Orv_SQLiteWrap::Register},
    {"Error", &Orv_ErrorWrap::Register},
    {"Grey", &Orv_GreyWrap::Register},
    {"Lang", &Orv_LangWrap::Register},
    {"Core", &Orv_CoreWrap::Register},
    {"RPCClient", &Orv_RPCClientWrap::Register},
    {"RPCData", &Orv_RPCDataWrap::Register},
    {"Reachability", &Orv_ReachabilityWrap::Register},
    {"AssetsUtils", &Orv_AssetsUtilsWrap::Register},
    {"I18nUtils", &Orv_I18nUtilsWrap::Register},
    {"FileUtils", &Orv_FileUtilsWrap::Register},
    {"HttpRequest", &Orv_HttpRequestWrap::Register},
    {"HttpDataTask", &Orv_HttpDataTaskWrap::Register},
    {"HttpDownloadTask", &Orv_HttpDownloadTaskWrap::Register},
    {"HttpURL", &Orv_HttpURLWrap::Register},
    {"SoundManager", &Orv_SoundManagerWrap::Register},
    {"GridScroller", &Orv_GridScrollerWrap::Register},
    {"LuaEnhanceScrollerDelegate", &Orv_LuaEnhanceScrollerDelegateWrap::Register},
    {"LuaEnhancedScrollerCellView", &Orv_LuaEnhancedScrollerCellViewWrap::Register},
    {"FrameImge", &Orv_FrameImgeWrap::Register},
    {"GridCell", &Orv_GridCellWrap::Register},
    {"UILongTouch", &Orv_UILongTouchWrap::Register},
    {"UIKeyHandler", &Orv_UIKeyHandlerWrap::Register},
    {"UIDragHandler", &Orv_UIDragHandlerWrap::Register},
    {"UIClickHandler", &Orv_UIClickHandlerWrap::Register},
    {"LuaUILongTouchDelegate", &Orv_LuaUILongTouchDelegateWrap::Register},
    {"UIDropable", &Orv_UIDropableWrap::Register},
    {"UIDragable", &Orv_UIDragableWrap::Register},
    {"GestureScrollRect", &Orv_GestureScrollRectWrap::Register},
    {"VarBindInfo", &Orv_VarBindInfoWrap::Register},
    {"ButtonBind", &Orv_ButtonBindWrap::Register},
    {"TextBind", &Orv_TextBindWrap::Register},
    {"ScrollRectBind", &Orv_ScrollRectBindWrap::Register},
    {"GridScrollerBind", &Orv_GridScrollerBindWrap::Register},
    {"ToggleBind", &Orv_ToggleBindWrap::Register},
    {"ImageBind", &Orv_ImageBindWrap::Register},
    {"SliderBind", &Orv_SliderBindWrap::Register},
    {"InputFieldBind", &Orv_InputFieldBindWrap::Register},
    {"ScrollbarBind", &Orv_ScrollbarBindWrap::Register},
    {"GameObjectBind", &Orv_GameObjectBindWrap::Register},
    {"EnhancedScrollerBind", &Orv_EnhancedScrollerBindWrap::Register},
    {"EnhancedScrollerCellViewBind", &Orv_EnhancedScrollerCellViewBindWrap::Register},
    {"LuaGridCellBind", &Orv_LuaGridCellBindWrap::Register},
    {"LuaViewBind", &Orv_LuaViewBindWrap::Register},
    {"LuaBehaviour", &Orv_LuaBehaviourWrap::Register},
    {"LuaViewBehaviour", &Orv_LuaViewBehaviourWrap::Register},
    {"LuaGridCell", &Orv_LuaGridCellWrap::Register},
    {"LuaGridScrollerDelegate", &Orv_LuaGridScrollerDelegateWrap::Register},
    {"PageScroller", &Orv_PageScrollerWrap::Register},
    {"TimerLoop", &Orv_TimerLoopWrap::Register},
    {"UpdateManager", &Orv_UpdateManagerWrap::Register},
    {"Manifest", &Orv_ManifestWrap::Register},
    {"FileCoper", &Orv_FileCoperWrap::Register},
    {"FileDeleter", &Orv_FileDeleterWrap::Register},
    {"DeviceUtil", &Orv_DeviceUtilWrap::Register},
    {"DiffResult", &Orv_DiffResultWrap::Register},
    {"SpineCenter", &Orv_SpineCenterWrap::Register},
    {"SlashManager", &Orv_SlashManagerWrap::Register},
    {"NativeBridge", &Orv_NativeBridgeWrap::Register},
    {"ZLibUtils", &Orv_ZLibUtilsWrap::Register},
    {"Drag", &Orv_DragWrap::Register},
    {"AccelerationUI", &Orv_AccelerationUIWrap::Register},
    {"CacheImage", &Orv_CacheImageWrap::Register},
    {"PermissionManager", &Orv_PermissionManagerWrap::Register},
    {"ClipboardExtension", &Orv_ClipboardExtensionWrap::Register},
    {"AdInfo", &Orv_AdInfoWrap::Register},
    {"AdControl", &Orv_AdControlWrap::Register},
    {"QuickControl", &Orv_QuickControlWrap::Register},
    {"CameraTouch", &Orv_CameraTouchWrap::Register},
    {"SurverControl", &Orv_SurverControlWrap::Register},
    {"PoolManager", &Orv_PoolManagerWrap::Register},
    {"GoogleTranslator", &Orv_GoogleTranslatorWrap::Register},
    {"LocalControl", &Orv_LocalControlWrap::Register},
    {"HelperControl", &Orv_HelperControlWrap::Register},
    {"WebRequestUtils", &Orv_WebRequestUtilsWrap::Register},
    {"SDKHelp", &Orv_SDKHelpWrap::Register},
    {"RedDotBrige", &Orv_RedDotBrigeWrap::Register},
    {"RunloopObserver", &Orv_RunloopObserverWrap::Register},
    {"GameApplication", &Orv_GameApplicationWrap::Register},
};

// The nested class of Manifest, inside the Manifest class table.
constexpr Entry kManifestNested[] = {
    {"Info", &Orv_Manifest_InfoWrap::Register},
};

// The tile-map module.
constexpr Entry kTessmapClasses[] = {
    {"Map", &Tessmap_MapWrap::Register},
    {"Tile", &Tessmap_TileWrap::Register},
    {"Layer", &Tessmap_LayerWrap::Register},
    {"TileLayer", &Tessmap_TileLayerWrap::Register},
    {"MapNode", &Tessmap_MapNodeWrap::Register},
};

// The skeletal-animation runtime's module.
constexpr Entry kSkeletonClasses[] = {
    {"AnimationState", &Skeleton_AnimationStateWrap::Register},
    {"TrackEntry", &Skeleton_TrackEntryWrap::Register},
    {"Event", &Skeleton_EventWrap::Register},
    {"SkeletonAnimation", &Skeleton_SkeletonAnimationWrap::Register},
    {"SkeletonGraphic", &Skeleton_SkeletonGraphicWrap::Register},
};

// The script-side callback constructors: the module path that holds each and its name there.
struct Constructor {
    // Dotted and counted from the global table, so "Orv.Manifest" means the table Manifest inside
    // the table Orv.
    std::string path;
    // Only the pointer is kept, so the text must live as long as the static list; a string literal
    // does.
    const char* name;
    // One instance of the ConstructCallback template per callback type, so the function itself
    // knows which type to build and the row needs no other type information.
    lua::BoundFunction fn;
};

// The list is a local static: it is built on the first call, and later calls return the same
// object. Every constructor pass in Bind therefore sees the same rows in the same order.
const std::vector<Constructor>& Constructors() {
    // Each type list applies the macro to its rows, and each use expands to one braced Constructor
    // with a trailing comma, so the three lists join without separators. Framework types come
    // first, then platform, then asset types, and that is also the order inside any one pass.
    static const std::vector<Constructor> list = {
#define ORV_CONSTRUCTOR(Type, Owner, Name) {Owner, Name, Orv::ConstructCallback<Type>},
        ORV_FRAMEWORK_CALLBACK_TYPES(ORV_CONSTRUCTOR) ORV_PLATFORM_CALLBACK_TYPES(ORV_CONSTRUCTOR)
        ORV_ASSET_CALLBACK_TYPES(ORV_CONSTRUCTOR)
#undef ORV_CONSTRUCTOR
    };
    return list;
}

// Registers, from the global table, the constructors whose module path passes `wanted`, each in
// its module (a class table where the class is registered, else a plain module table).
template <class Pred>
void RegisterConstructors(lua::Registrar& r, Pred wanted) {
    // Every pass scans the whole list and keeps what the predicate accepts, so a row that no pass
    // accepts would never be registered, and one accepted twice would be registered twice.
    for (const Constructor& c : Constructors()) {
        if (!wanted(c.path)) continue;
        // Counts the modules opened for this row, so that exactly as many are closed afterwards
        // and the next row starts from the global table again.
        int depth = 0;
        // Opens one module per path segment. For "Orv.Manifest" the first dot is at 3, so "Orv" is
        // opened and start becomes 4; no further dot is found, "Manifest" is opened, and the loop
        // ends with depth 2. The exit is always the break, since start can never pass the end of
        // the path.
        for (size_t start = 0; start <= c.path.size();) {
            size_t dot = c.path.find('.', start);
            // With no dot left, the length is npos and substr takes the rest of the path.
            r.BeginModule(c.path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            ++depth;
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        // The last segment's module is the innermost one open here, so the constructor lands in
        // it. The modules are closed only after that.
        r.RegFunction(c.name, c.fn);
        while (depth--) r.EndModule();
    }
}

// True for the module itself and for anything nested in it. The added dot keeps longer names
// apart: "WebView.X" is under "WebView", but "WebViewMgr" is not.
bool Under(const std::string& path, const std::string& module) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that does not scan the rest of the path.
    return path == module || path.rfind(module + ".", 0) == 0;
}

// Gives the shortest text that reads back as the same float, whatever the locale: 0.125 becomes
// "0.125", always with a point.
std::string Seconds(float s) {
    // The shortest form of a float is far below 32 characters, exponent included.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, s);
    // to_chars writes no terminating null, so the end of the text has to come from the returned
    // pointer.
    return std::string(buf, r.ptr);
}

}  // namespace

void LuaBinder::Bind(lua::State& state) {
    // A steady clock is not moved by changes to the system time, so the difference taken at the
    // end cannot come out negative.
    const auto start = std::chrono::steady_clock::now();
    lua::Registrar r(state);
    // Stays open until all modules and constructors are in. Every BeginModule with a name below
    // nests inside whatever is open at that point.
    r.BeginModule();  // the global table

    // These classes come before the last constructor pass, which opens paths named after some of
    // them and should find class tables there, not create plain modules.
    RegisterAll(r, kGlobalClasses);

    // Bridge holds just two classes, so their register functions are called directly without a
    // table.
    r.BeginModule("Bridge");
    Bridge_DelegateWrap::Register(r);
    Bridge_ReflectionWrap::Register(r);
    r.EndModule();
    // The tweening library's module.
    r.BeginModule("Tween");
    Tween_TweenWrap::Register(r);
    r.EndModule();

    r.BeginModule("Engine");
    // Engine runs well ahead of ListView, whose scroller and list classes name engine::Behaviour
    // as their base.
    RegisterAll(r, kEngineClasses);
    r.BeginModule("UI");
    RegisterAll(r, kEngineUiClasses);
    r.EndModule();
    // UI has been closed just before, so this becomes Engine.Events; with UI still open it would
    // be Engine.UI.Events.
    r.BeginModule("Events");
    RegisterAll(r, kEngineEventClasses);
    r.EndModule();
    r.BeginModule("EventSystems");
    RegisterAll(r, kEngineEventSystemClasses);
    r.EndModule();
    r.BeginModule("Video");
    RegisterAll(r, kEngineVideoClasses);
    r.EndModule();
    // Closes Engine itself, the line before having closed Video. The constructor pass reopens
    // Engine by path, so with Engine still open its rows would land in Engine.Engine.
    r.EndModule();
    // Covers the sub-modules too, because Under accepts "Engine.UI" as well as "Engine".
    RegisterConstructors(r, [](const std::string& p) { return Under(p, "Engine"); });
    // The standard library's module: its classes, then its callback constructors.
    r.BeginModule("Std");
    Std_StringDictionaryWrap::Register(r);
    Std_TextMapsWrap::Register(r);
    r.EndModule();
    RegisterConstructors(r, [](const std::string& p) { return Under(p, "Std"); });

    r.BeginModule("Orv");
    RegisterAll(r, kOrvClasses);
    // Manifest already exists as a class from kOrvClasses, so opening it by name puts Info inside
    // the class table as Orv.Manifest.Info. This has to stay after the RegisterAll above.
    r.BeginModule("Manifest");
    RegisterAll(r, kManifestNested);
    r.EndModule();
    r.EndModule();
    // The owners' class tables in Orv, with their nested callback constructors.
    RegisterConstructors(r, [](const std::string& p) { return Under(p, "Orv"); });

    // No constructor pass of its own follows. A constructor with a ListView path would be picked
    // up by the last pass, which does not exclude that name; the same holds for Bridge and Tween.
    r.BeginModule("ListView");
    RegisterAll(r, kListViewClasses);
    r.EndModule();

    r.BeginModule("Tessmap");
    RegisterAll(r, kTessmapClasses);
    r.EndModule();
    // Runs after the Tessmap module is closed, for the same reason as with Engine: the paths start
    // at the global table.
    RegisterConstructors(r, [](const std::string& p) { return Under(p, "Tessmap"); });

    // The package modules.
    r.BeginModule("Skeleton");
    RegisterAll(r, kSkeletonClasses);
    r.EndModule();
    RegisterConstructors(r, [](const std::string& p) { return Under(p, "Skeleton"); });

    // The constructor-only modules: the web-view plug-in's first, then the class tables of
    // global framework classes (the list holds the framework's types before the platform's).
    RegisterConstructors(r, [](const std::string& p) { return Under(p, "WebView"); });
    // Takes whatever the six named passes left over. The conditions mirror those passes exactly,
    // so each constructor is registered once. Giving another module its own pass means excluding
    // its name here as well, or its constructors would be registered twice.
    RegisterConstructors(r, [](const std::string& p) {
        return !Under(p, "Engine") && !Under(p, "Std") && !Under(p, "Orv") && !Under(p, "Tessmap") &&
               !Under(p, "Skeleton") && !Under(p, "WebView");
    });

    r.EndModule();  // the global table

    // Opened only after the global table is closed, so the preload section is not nested in any
    // module.
    r.BeginPreload();
    // The engine classes registered on first use come here.
    r.EndPreload();

    // The time covers everything from the creation of the registrar to the end of the preload
    // section, but not the logging. It is in seconds, so 125 milliseconds is logged as 0.125.
    const float cost = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    state.Log(lua::LogLevel::Info, "Register lua type cost time: " + Seconds(cost));
}

}  // namespace Orv
