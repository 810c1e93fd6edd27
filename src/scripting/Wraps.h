#pragma once
// The binding classes, one per bound class: named after the class's full name with '.' turned
// into '_' and "Wrap" appended; each declares its class to a runtime in Register.
namespace lua {
class Registrar;
}

#define ORV_DECLARE_WRAP(Name)                   \
    struct Name {                                \
        static void Register(lua::Registrar& r); \
    }

// The bridge's own module: the class of every callback object.
ORV_DECLARE_WRAP(Bridge_DelegateWrap);

// The tweening library's module "Tween".
ORV_DECLARE_WRAP(Tween_TweenWrap);

// Global table
ORV_DECLARE_WRAP(UIRoot2dWrap);
ORV_DECLARE_WRAP(FileLoggerWrap);
ORV_DECLARE_WRAP(LogSysWrap);
ORV_DECLARE_WRAP(KelGameApplicationWrap);
ORV_DECLARE_WRAP(DESEncryptWrap);
ORV_DECLARE_WRAP(FilterWordWrap);
ORV_DECLARE_WRAP(SceneLoadManagerWrap);
ORV_DECLARE_WRAP(RecordeBundlesWrap);
// The silent background update.
ORV_DECLARE_WRAP(SilentUpdateMgrWrap);

// Orv
ORV_DECLARE_WRAP(Orv_ErrorWrap);
ORV_DECLARE_WRAP(Orv_LangWrap);
ORV_DECLARE_WRAP(Orv_CoreWrap);
ORV_DECLARE_WRAP(Orv_ClipboardExtensionWrap);
ORV_DECLARE_WRAP(Orv_ReachabilityWrap);
ORV_DECLARE_WRAP(Orv_AssetsUtilsWrap);
ORV_DECLARE_WRAP(Orv_I18nUtilsWrap);
ORV_DECLARE_WRAP(Orv_FileUtilsWrap);
ORV_DECLARE_WRAP(Orv_Md5Wrap);
ORV_DECLARE_WRAP(Orv_SQLiteWrap);
ORV_DECLARE_WRAP(Orv_CacheImageWrap);
// HTTP transfers
ORV_DECLARE_WRAP(Orv_HttpRequestWrap);
ORV_DECLARE_WRAP(Orv_HttpDataTaskWrap);
ORV_DECLARE_WRAP(Orv_HttpDownloadTaskWrap);
ORV_DECLARE_WRAP(Orv_HttpURLWrap);
ORV_DECLARE_WRAP(Orv_GoogleTranslatorWrap);
ORV_DECLARE_WRAP(Orv_WebRequestUtilsWrap);
ORV_DECLARE_WRAP(Orv_FileCoperWrap);
ORV_DECLARE_WRAP(Orv_FileDeleterWrap);
ORV_DECLARE_WRAP(Orv_TimerLoopWrap);
ORV_DECLARE_WRAP(Orv_UpdateManagerWrap);
// The content manifest, its entries (Orv.Manifest.Info) and the comparison's result.
ORV_DECLARE_WRAP(Orv_ManifestWrap);
ORV_DECLARE_WRAP(Orv_Manifest_InfoWrap);
ORV_DECLARE_WRAP(Orv_DiffResultWrap);
ORV_DECLARE_WRAP(Orv_DeviceUtilWrap);
ORV_DECLARE_WRAP(Orv_NativeBridgeWrap);
ORV_DECLARE_WRAP(Orv_RunloopObserverWrap);
ORV_DECLARE_WRAP(Orv_GameApplicationWrap);
ORV_DECLARE_WRAP(Orv_SoundManagerWrap);
ORV_DECLARE_WRAP(Orv_PoolManagerWrap);
ORV_DECLARE_WRAP(Orv_LuaBehaviourWrap);
ORV_DECLARE_WRAP(Orv_LuaViewBehaviourWrap);
ORV_DECLARE_WRAP(Orv_LuaGridCellWrap);
ORV_DECLARE_WRAP(Orv_LuaEnhancedScrollerCellViewWrap);
ORV_DECLARE_WRAP(Orv_VarBindInfoWrap);
ORV_DECLARE_WRAP(Orv_ButtonBindWrap);
ORV_DECLARE_WRAP(Orv_TextBindWrap);
ORV_DECLARE_WRAP(Orv_ScrollRectBindWrap);
ORV_DECLARE_WRAP(Orv_GridScrollerBindWrap);
ORV_DECLARE_WRAP(Orv_ToggleBindWrap);
ORV_DECLARE_WRAP(Orv_ImageBindWrap);
ORV_DECLARE_WRAP(Orv_SliderBindWrap);
ORV_DECLARE_WRAP(Orv_InputFieldBindWrap);
ORV_DECLARE_WRAP(Orv_ScrollbarBindWrap);
ORV_DECLARE_WRAP(Orv_GameObjectBindWrap);
ORV_DECLARE_WRAP(Orv_EnhancedScrollerBindWrap);
ORV_DECLARE_WRAP(Orv_EnhancedScrollerCellViewBindWrap);
ORV_DECLARE_WRAP(Orv_LuaGridCellBindWrap);
ORV_DECLARE_WRAP(Orv_LuaViewBindWrap);
ORV_DECLARE_WRAP(Orv_LuaEnhanceScrollerDelegateWrap);
ORV_DECLARE_WRAP(Orv_LuaGridScrollerDelegateWrap);
ORV_DECLARE_WRAP(Orv_LuaUILongTouchDelegateWrap);
ORV_DECLARE_WRAP(Orv_GridScrollerWrap);
// The zoom-and-pan scroll view.
ORV_DECLARE_WRAP(Orv_GestureScrollRectWrap);
ORV_DECLARE_WRAP(Orv_GridCellWrap);
ORV_DECLARE_WRAP(Orv_UILongTouchWrap);
ORV_DECLARE_WRAP(Orv_GreyWrap);

// Compression and crypto helpers (global table, then Orv)
ORV_DECLARE_WRAP(AESEncryptWrap);
ORV_DECLARE_WRAP(Base64EncryptWrap);
ORV_DECLARE_WRAP(Orv_ZLibUtilsWrap);

// The native service bridge (module "Orv").
ORV_DECLARE_WRAP(Orv_KelDirectoryStringStringWrap);
ORV_DECLARE_WRAP(Orv_SDKCenterWrap);
ORV_DECLARE_WRAP(Orv_AccountWrap);
ORV_DECLARE_WRAP(Orv_GameAnalyticsWrap);
ORV_DECLARE_WRAP(Orv_SlashManagerWrap);
ORV_DECLARE_WRAP(Orv_PermissionManagerWrap);
ORV_DECLARE_WRAP(Orv_QuickControlWrap);
ORV_DECLARE_WRAP(Orv_SurverControlWrap);
ORV_DECLARE_WRAP(Orv_LocalControlWrap);
ORV_DECLARE_WRAP(Orv_HelperControlWrap);
ORV_DECLARE_WRAP(Orv_SDKHelpWrap);
ORV_DECLARE_WRAP(Orv_RedDotBrigeWrap);

// Sharing, notifications and rewarded ads (module "Orv").
ORV_DECLARE_WRAP(Orv_ShareWrap);
ORV_DECLARE_WRAP(Orv_LocalPushWrap);
ORV_DECLARE_WRAP(Orv_RemotePushWrap);
ORV_DECLARE_WRAP(Orv_AdmobWrap);
ORV_DECLARE_WRAP(Orv_AdInfoWrap);
ORV_DECLARE_WRAP(Orv_AdControlWrap);

// The web-view stand-in's view and the web-view manager (global table).
ORV_DECLARE_WRAP(WebViewObjectWrap);
ORV_DECLARE_WRAP(WebViewMgrWrap);

// The standard library's module "Std".
ORV_DECLARE_WRAP(Std_StringDictionaryWrap);
// Zip extraction
ORV_DECLARE_WRAP(Orv_UnzipWrap);
ORV_DECLARE_WRAP(Orv_UnzipEventWrap);

// The engine stand-in's classes that framework members take or return (module "Engine").
ORV_DECLARE_WRAP(Engine_ObjectWrap);
ORV_DECLARE_WRAP(Engine_GameObjectWrap);
ORV_DECLARE_WRAP(Engine_ComponentWrap);
ORV_DECLARE_WRAP(Engine_BehaviourWrap);
ORV_DECLARE_WRAP(Engine_TransformWrap);
ORV_DECLARE_WRAP(Engine_RectTransformWrap);
ORV_DECLARE_WRAP(Engine_IEnumeratorWrap);
ORV_DECLARE_WRAP(Engine_TimeWrap);
ORV_DECLARE_WRAP(Engine_ApplicationWrap);
ORV_DECLARE_WRAP(Engine_DebugWrap);
ORV_DECLARE_WRAP(Engine_Texture2DWrap);
// The texture base and the cameras' drawing target.
ORV_DECLARE_WRAP(Engine_TextureWrap);
ORV_DECLARE_WRAP(Engine_RenderTextureWrap);
// Layered 2D characters (module Orv).
ORV_DECLARE_WRAP(Orv_Live2dModelWrap);
ORV_DECLARE_WRAP(Orv_Live2dPlayerWrap);
// Movies: the engine's video player (module Engine.Video) and the movie component (global).
ORV_DECLARE_WRAP(Engine_Video_VideoPlayerWrap);
ORV_DECLARE_WRAP(MoviePlayBehaviourWrap);
ORV_DECLARE_WRAP(Engine_SpriteWrap);
ORV_DECLARE_WRAP(Engine_SpriteAtlasWrap);
ORV_DECLARE_WRAP(Engine_TextAssetWrap);
ORV_DECLARE_WRAP(Engine_MaterialWrap);
ORV_DECLARE_WRAP(Engine_VideoClipWrap);
ORV_DECLARE_WRAP(Engine_SkeletonDataAssetWrap);
ORV_DECLARE_WRAP(Engine_BindingAssetWrap);
ORV_DECLARE_WRAP(Engine_PlayableAssetWrap);
ORV_DECLARE_WRAP(Engine_AudioClipWrap);
ORV_DECLARE_WRAP(Engine_AudioSourceWrap);
ORV_DECLARE_WRAP(Engine_CameraWrap);

// The input handlers (module Orv; click-or-long-press in the global table).
ORV_DECLARE_WRAP(Orv_DragWrap);
ORV_DECLARE_WRAP(Orv_UIClickHandlerWrap);
ORV_DECLARE_WRAP(Orv_UIDragHandlerWrap);
ORV_DECLARE_WRAP(Orv_UIDragableWrap);
ORV_DECLARE_WRAP(Orv_UIDropableWrap);
ORV_DECLARE_WRAP(Orv_UIKeyHandlerWrap);
ORV_DECLARE_WRAP(LongPressOrClickEventTriggerWrap);
ORV_DECLARE_WRAP(Orv_AccelerationUIWrap);

// The engine stand-in's UI (modules "Engine.UI", "Engine.Events", "Engine.EventSystems"; the
// rich-text mesh text in the global table).
ORV_DECLARE_WRAP(Engine_UI_GraphicWrap);
ORV_DECLARE_WRAP(Engine_UI_ImageWrap);
ORV_DECLARE_WRAP(Engine_UI_RawImageWrap);
ORV_DECLARE_WRAP(Engine_UI_TextGraphicWrap);
ORV_DECLARE_WRAP(Engine_UI_TextWrap);
ORV_DECLARE_WRAP(Engine_UI_DistanceFieldTextWrap);
ORV_DECLARE_WRAP(Engine_UI_SelectableWrap);
ORV_DECLARE_WRAP(Engine_UI_ButtonWrap);
ORV_DECLARE_WRAP(Engine_UI_ToggleWrap);
ORV_DECLARE_WRAP(Engine_UI_AxisValueWrap);
ORV_DECLARE_WRAP(Engine_UI_SliderWrap);
ORV_DECLARE_WRAP(Engine_UI_ScrollbarWrap);
ORV_DECLARE_WRAP(Engine_UI_InputFieldWrap);
ORV_DECLARE_WRAP(Engine_UI_ScrollRectWrap);
ORV_DECLARE_WRAP(Engine_Events_UIEventWrap);
ORV_DECLARE_WRAP(Engine_Events_UIEventBoolWrap);
ORV_DECLARE_WRAP(Engine_Events_UIEventFloatWrap);
ORV_DECLARE_WRAP(Engine_Events_UIEventStringWrap);
ORV_DECLARE_WRAP(Engine_Events_UIEventVector2Wrap);
ORV_DECLARE_WRAP(Engine_EventSystems_PointerEventDataWrap);
ORV_DECLARE_WRAP(Engine_EventSystems_UIInputWrap);
ORV_DECLARE_WRAP(RichMeshTextWrap);

// The list stand-ins (module "ListView").
ORV_DECLARE_WRAP(ListView_IScrollerDelegateWrap);
ORV_DECLARE_WRAP(ListView_ScrollerCellViewWrap);
ORV_DECLARE_WRAP(ListView_ScrollerWrap);
ORV_DECLARE_WRAP(ListView_LoopListViewItemWrap);
ORV_DECLARE_WRAP(ListView_LoopListViewWrap);

// The skeletal-animation runtime's module "Skeleton", and the skeletal helpers (global
// table, Orv).
ORV_DECLARE_WRAP(Skeleton_AnimationStateWrap);
ORV_DECLARE_WRAP(Skeleton_TrackEntryWrap);
ORV_DECLARE_WRAP(Skeleton_EventWrap);
ORV_DECLARE_WRAP(Skeleton_SkeletonAnimationWrap);
ORV_DECLARE_WRAP(Skeleton_SkeletonGraphicWrap);
ORV_DECLARE_WRAP(SpineObjSortCtrlWrap);
ORV_DECLARE_WRAP(Orv_SpineCenterWrap);

// The animator control and the timeline unit and control (global table), the timeline
// director, track and output binding (module "Engine"), the shared maps (module "Std").
ORV_DECLARE_WRAP(AnimatorCtrlWrap);
ORV_DECLARE_WRAP(TimelineCtrlWrap);
ORV_DECLARE_WRAP(TimelineUnitWrap);
ORV_DECLARE_WRAP(Engine_PlayableDirectorWrap);
ORV_DECLARE_WRAP(Engine_TrackAssetWrap);
ORV_DECLARE_WRAP(Engine_PlayableBindingWrap);
ORV_DECLARE_WRAP(Std_TextMapsWrap);

// The game server channel (module "Orv").
ORV_DECLARE_WRAP(Orv_RPCClientWrap);
ORV_DECLARE_WRAP(Orv_RPCDataWrap);

// The UI utilities: the helper (Orv), the radar chart and the UI follower (global table), the
// mesh builder (Engine.UI) and the canvas (Engine).
ORV_DECLARE_WRAP(Orv_UIHelperWrap);
ORV_DECLARE_WRAP(UIDrawRadarWrap);
ORV_DECLARE_WRAP(UIFollowWrap);
// Camera touch (Orv), pinch zoom, swipe layer and 3D carousel (global table).
ORV_DECLARE_WRAP(Orv_CameraTouchWrap);
ORV_DECLARE_WRAP(UiPinchZoomWrap);
ORV_DECLARE_WRAP(GestureSliderWrap);
ORV_DECLARE_WRAP(Slide3DComponentWrap);
ORV_DECLARE_WRAP(Engine_UI_MeshBuilderWrap);
ORV_DECLARE_WRAP(Engine_CanvasWrap);
// The bridge module's reflection access.
ORV_DECLARE_WRAP(Bridge_ReflectionWrap);
// The tile map: its component, its classes in Tessmap and the map-object component.
ORV_DECLARE_WRAP(Orv_TiledMapComponentWrap);
ORV_DECLARE_WRAP(Tessmap_MapWrap);
ORV_DECLARE_WRAP(Tessmap_TileWrap);
ORV_DECLARE_WRAP(Tessmap_LayerWrap);
ORV_DECLARE_WRAP(Tessmap_TileLayerWrap);
ORV_DECLARE_WRAP(Tessmap_MapNodeWrap);
ORV_DECLARE_WRAP(MapObjectScriptWrap);
// The animated GIF image and its aspect fitter (global table).
ORV_DECLARE_WRAP(UniGifImageWrap);
ORV_DECLARE_WRAP(GifAspectFitterWrap);

// The particle helpers (global table) and the flip-book (module "Orv").
ORV_DECLARE_WRAP(ParticleRenderSortingOrderWrap);
ORV_DECLARE_WRAP(ParticleAutoDestructionWrap);
ORV_DECLARE_WRAP(Orv_FrameImgeWrap);
// The page-curl book (global).
ORV_DECLARE_WRAP(BookProWrap);

// Collider mouse events and pointer ray hits (global table); the device input as scripts read
// and inject it (module "Engine.EventSystems").
ORV_DECLARE_WRAP(MonuseEventWrap);
ORV_DECLARE_WRAP(RayCastHitControlWrap);
ORV_DECLARE_WRAP(Engine_EventSystems_InputWrap);

// The page scroller (module Orv) and the looping list view's init parameters (module ListView).
ORV_DECLARE_WRAP(Orv_PageScrollerWrap);
ORV_DECLARE_WRAP(ListView_LoopListViewInitParamWrap);
// The camera effects (global table).
ORV_DECLARE_WRAP(PostEffectBaseWrap);
ORV_DECLARE_WRAP(CombineTestWrap);
ORV_DECLARE_WRAP(WaterWaveEffectWrap);

#undef ORV_DECLARE_WRAP

