#pragma once
// The standard and engine callback types that framework members take, besides the framework's
// own: X(<C++ type>, "<module path>", "<constructor name>").
#include "engine/Delegate.h"
#include "engine/Events.h"
#include "engine/GameObject.h"
#include "engine/ui/UIEvent.h"
#include "engine/video/VideoPlayer.h"
#include "listview/LoopListView.h"
#include "presentation/Map.h"
#include "scripting/StdActions.h"
#include "skeleton/AnimationState.h"
#include "tween/Tween.h"
#include "webview/WebViewObject.h"

namespace Std {
// The standard action without arguments.
ORV_CALLBACK_TYPE(Action0, "Std.Action", void());
// The standard action over one single-precision float.
ORV_CALLBACK_TYPE(Action_float, "Std.Action<float>", void(float));
}  // namespace Std

// clang-format off
#define ORV_PLATFORM_CALLBACK_TYPES(X)                                                               \
    X(Std::Action0, "Std", "Action")                                                                 \
    X(Std::Action_float, "Std", "Action_float")                                                      \
    X(Std::Action_long, "Std", "Action_long")                                                        \
    X(Std::Action_string, "Std", "Action_string")                                                    \
    X(Std::Action_bytes, "Std", "Action_bytes")                                                      \
    X(listview::LoopListView::ListViewAction, "Std", "Action_ListView_LoopListView")                 \
    X(listview::LoopListView::ListViewItemAction, "Std", "Action_ListView_LoopListView_ListView_LoopListViewItem") \
    X(engine::EventActionStringIntInt, "Engine.Events", "EventAction_string_int_int")                \
    X(engine::EventActionGameObjectInt, "Engine.Events", "EventAction_Engine_GameObject_int")        \
    X(engine::EventAction<engine::GameObject>, "Engine.Events", "EventAction_Engine_GameObject")     \
    X(engine::EventAction0, "Engine.Events", "EventAction")                                          \
    X(engine::EventValueAction<bool>, "Engine.Events", "EventAction_bool")                           \
    X(engine::EventValueAction<float>, "Engine.Events", "EventAction_float")                         \
    X(engine::EventValueAction<std::string>, "Engine.Events", "EventAction_string")                  \
    X(engine::EventValueAction<engine::Vector2>, "Engine.Events", "EventAction_Vector2")             \
    X(listview::LoopListView::OnGetItemByIndex, "ListView.LoopListView", "OnGetItemByIndex")          \
    X(tween::TweenCallback, "Tween", "TweenCallback")                                                \
    X(skeleton::TrackEntryDelegate, "Skeleton.AnimationState", "TrackEntryDelegate")                 \
    X(skeleton::TrackEntryEventDelegate, "Skeleton.AnimationState", "TrackEntryEventDelegate")    \
    X(webview::OnMessageReceived, "WebView", "OnMessageReceived")                                    \
    X(webview::OnPageStarted, "WebView", "OnPageStarted")                                            \
    X(webview::OnPageFinished, "WebView", "OnPageFinished")                                          \
    X(webview::OnKeyCodeReceived, "WebView", "OnKeyCodeReceived")                                    \
    X(webview::OnPageErrorReceived, "WebView", "OnPageErrorReceived")                                \
    X(webview::OnShouldClose, "WebView", "OnShouldClose")                                          \
    X(Tessmap::Map::TextureLoader, "Tessmap.Map", "TextureLoader")                                   \
    X(Tessmap::Map::SpriteLoader, "Tessmap.Map", "SpriteLoader")                                     \
    X(engine::VideoPlayer::EventHandler, "Engine.Video.VideoPlayer", "EventHandler")                 \
    X(engine::VideoPlayer::ErrorEventHandler, "Engine.Video.VideoPlayer", "ErrorEventHandler")       \
    X(engine::VideoPlayer::TimeEventHandler, "Engine.Video.VideoPlayer", "TimeEventHandler")         \
    X(engine::VideoPlayer::FrameReadyEventHandler, "Engine.Video.VideoPlayer", "FrameReadyEventHandler")
// clang-format on
