#pragma once
// The 90 framework callback types, for registration with the delegate bridge and its script
// constructors. ORV_FRAMEWORK_CALLBACK_TYPES(X) expands X(type, owner path, simple name) once per
// type: the owner path is the script module or class table holding the constructor, the simple
// name its name there. Order: the nested types by owner, then the tile map's finder, the
// standard action over the tile map, and the engine's event actions over five components.
#include "app/LuaBehaviour.h"
#include "app/LuaEnhancedScrollerCellView.h"
#include "app/LuaGridCell.h"
#include "app/LuaViewBehaviour.h"
#include "app/Reachability.h"
#include "engine/Delegate.h"
#include "files/FileCoper.h"
#include "http/GoogleTranslator.h"
#include "http/HttpDataTask.h"
#include "http/HttpDownloadTask.h"
#include "native/Account.h"
#include "native/Admob.h"
#include "native/PermissionManager.h"
#include "native/RemotePush.h"
#include "native/Share.h"
#include "native/SlashManager.h"
#include "presentation/AnimatorCtrl.h"
#include "presentation/Map.h"
#include "server/RPCClient.h"
#include "update/SilentUpdateMgr.h"
#include "update/Unzip.h"
#include "update/UpdateManager.h"
#include "widgets/BookPro.h"
#include "widgets/CameraTouch.h"
#include "widgets/Drag.h"
#include "widgets/GestureScrollRect.h"
#include "widgets/GestureSlider.h"
#include "widgets/GridCell.h"
#include "widgets/LongPressOrClickEventTrigger.h"
#include "widgets/MonuseEvent.h"
#include "widgets/PageScroller.h"
#include "widgets/RayCastHitControl.h"
#include "widgets/Slide3DComponent.h"
#include "widgets/UIClickHandler.h"
#include "widgets/UIDragHandler.h"
#include "widgets/UIDragable.h"
#include "widgets/UIDropable.h"
#include "widgets/UIKeyHandler.h"

// clang-format off
#define ORV_FRAMEWORK_CALLBACK_TYPES(X)                                                                        \
    X(Orv::Account::DidLoginFinished, "Orv.Account", "DidLoginFinished")                                       \
    X(Orv::Account::DidLoginCancel, "Orv.Account", "DidLoginCancel")                                           \
    X(Orv::Account::DidLogoutFinished, "Orv.Account", "DidLogoutFinished")                                     \
    X(Orv::Account::DidBindingFinished, "Orv.Account", "DidBindingFinished")                                   \
    X(Orv::Account::DidAntiAddictionQueryFinished, "Orv.Account", "DidAntiAddictionQueryFinished")             \
    X(Orv::Share::DidShareFinish, "Orv.Share", "DidShareFinish")                                               \
    X(Orv::Share::DidLikeFinish, "Orv.Share", "DidLikeFinish")                                                 \
    X(Orv::Share::DidInviteFinish, "Orv.Share", "DidInviteFinish")                                             \
    X(Orv::RemotePush::DidRegisterFinish, "Orv.RemotePush", "DidRegisterFinish")                               \
    X(Orv::Admob::DidRewardedAdLoaded, "Orv.Admob", "DidRewardedAdLoaded")                                     \
    X(Orv::Admob::DidRewardedAdFailedToLoad, "Orv.Admob", "DidRewardedAdFailedToLoad")                         \
    X(Orv::Admob::DidRewardedAdOpened, "Orv.Admob", "DidRewardedAdOpened")                                     \
    X(Orv::Admob::DidRewardedAdClosed, "Orv.Admob", "DidRewardedAdClosed")                                     \
    X(Orv::Admob::DidRewardedAdFailedToShow, "Orv.Admob", "DidRewardedAdFailedToShow")                         \
    X(Orv::Admob::DidUserEarnedReward, "Orv.Admob", "DidUserEarnedReward")                                     \
    X(Orv::Unzip::OnUnzipProgress, "Orv.Unzip", "OnUnzipProgress")                                             \
    X(Orv::Unzip::OnUnzipFinish, "Orv.Unzip", "OnUnzipFinish")                                                 \
    X(Orv::RPCClient::OnConnectResult, "Orv.RPCClient", "OnConnectResult")                                     \
    X(Orv::RPCClient::OnDisconnect, "Orv.RPCClient", "OnDisconnect")                                           \
    X(Orv::RPCClient::OnResumeconnect, "Orv.RPCClient", "OnResumeconnect")                                     \
    X(Orv::RPCClient::OnRetryconnect, "Orv.RPCClient", "OnRetryconnect")                                       \
    X(Orv::RPCClient::OnOneRPCDataFinish, "Orv.RPCClient", "OnOneRPCDataFinish")                               \
    X(Orv::RPCClient::OnLoginResult, "Orv.RPCClient", "OnLoginResult")                                         \
    X(Orv::RPCClient::OnSendData, "Orv.RPCClient", "OnSendData")                                               \
    X(Orv::Reachability::DidStatusChange, "Orv.Reachability", "DidStatusChange")                               \
    X(Orv::Reachability::DidApplicationNotPause, "Orv.Reachability", "DidApplicationNotPause")                 \
    X(Orv::HttpDataTask::OnDataTaskFinish, "Orv.HttpDataTask", "OnDataTaskFinish")                             \
    X(Orv::HttpDownloadTask::OnTaskProgress, "Orv.HttpDownloadTask", "OnTaskProgress")                         \
    X(Orv::HttpDownloadTask::OnTaskFinish, "Orv.HttpDownloadTask", "OnTaskFinish")                             \
    X(Orv::UIKeyHandler::OnUIKeyEscape, "Orv.UIKeyHandler", "OnUIKeyEscape")                                   \
    X(Orv::UIDragHandler::OnUIBeginDragDelegate, "Orv.UIDragHandler", "OnUIBeginDragDelegate")                 \
    X(Orv::UIDragHandler::OnUIDragDelegate, "Orv.UIDragHandler", "OnUIDragDelegate")                           \
    X(Orv::UIDragHandler::OnUIEndDragDelegate, "Orv.UIDragHandler", "OnUIEndDragDelegate")                     \
    X(Orv::UIClickHandler::OnUIClickDelegate, "Orv.UIClickHandler", "OnUIClickDelegate")                       \
    X(Orv::UIDropable::VoidDelegate, "Orv.UIDropable", "VoidDelegate")                                         \
    X(Orv::UIDragable::VoidDelegate, "Orv.UIDragable", "VoidDelegate")                                         \
    X(Orv::GestureScrollRect::OnScrollToWorldDelegate, "Orv.GestureScrollRect", "OnScrollToWorldDelegate")     \
    X(Orv::GestureScrollRect::OnScrollToCenterDelegate, "Orv.GestureScrollRect", "OnScrollToCenterDelegate")   \
    X(Orv::GestureScrollRect::OnPositionChangeDelegate, "Orv.GestureScrollRect", "OnPositionChangeDelegate")   \
    X(Orv::GestureScrollRect::OnScaleChangeDelegate, "Orv.GestureScrollRect", "OnScaleChangeDelegate")         \
    X(Orv::GestureScrollRect::OnDragBeginDelegate, "Orv.GestureScrollRect", "OnDragBeginDelegate")             \
    X(Orv::GestureScrollRect::OnDragEndDelegate, "Orv.GestureScrollRect", "OnDragEndDelegate")                 \
    X(Orv::GestureScrollRect::OnScrollAnimationDelegate, "Orv.GestureScrollRect", "OnScrollAnimationDelegate") \
    X(Orv::GestureScrollRect::OnClickDelegate, "Orv.GestureScrollRect", "OnClickDelegate")                     \
    X(Orv::PageScroller::GetItemByIndex, "Orv.PageScroller", "GetItemByIndex")                                 \
    X(Orv::UpdateManager::OnPostUpdateFinish, "Orv.UpdateManager", "OnPostUpdateFinish")                       \
    X(Orv::FileCoper::OnFileCoperProgress, "Orv.FileCoper", "OnFileCoperProgress")                             \
    X(Orv::FileCoper::OnFileCoperFinish, "Orv.FileCoper", "OnFileCoperFinish")                                 \
    X(Orv::SlashManager::DidAllSplashFinishedDelegate, "Orv.SlashManager", "DidAllSplashFinishedDelegate")     \
    X(Orv::Drag::OnDragingDelegate, "Orv.Drag", "OnDragingDelegate")                                           \
    X(Orv::Drag::OnDragBeginDelegate, "Orv.Drag", "OnDragBeginDelegate")                                       \
    X(Orv::Drag::OnDragEndDelegate, "Orv.Drag", "OnDragEndDelegate")                                           \
    X(Orv::Drag::OnClickDelegate, "Orv.Drag", "OnClickDelegate")                                               \
    X(Orv::PermissionManager::DidPermissionGrantedDelegate, "Orv.PermissionManager", "DidPermissionGrantedDelegate") \
    X(Orv::PermissionManager::DidPermissionDeniedDelegate, "Orv.PermissionManager", "DidPermissionDeniedDelegate")   \
    X(Orv::CameraTouch::TouchDelegate, "Orv.CameraTouch", "TouchDelegate")                                     \
    X(Orv::GoogleTranslator::DelegateDetect, "Orv.GoogleTranslator", "DelegateDetect")                         \
    X(Orv::GoogleTranslator::DelegateTranslate, "Orv.GoogleTranslator", "DelegateTranslate")                   \
    X(GestureSlider::OnPrePageDelegate, "GestureSlider", "OnPrePageDelegate")                                  \
    X(GestureSlider::OnNextPageDelegate, "GestureSlider", "OnNextPageDelegate")                                \
    X(AnimatorCtrl::OnEventCallDelegate, "AnimatorCtrl", "OnEventCallDelegate")                                \
    X(AnimatorCtrl::OnShowStartDelegate, "AnimatorCtrl", "OnShowStartDelegate")                                \
    X(AnimatorCtrl::OnShowEndDelegate, "AnimatorCtrl", "OnShowEndDelegate")                                    \
    X(AnimatorCtrl::OnHideStartDelegate, "AnimatorCtrl", "OnHideStartDelegate")                                \
    X(AnimatorCtrl::OnHideEndDelegate, "AnimatorCtrl", "OnHideEndDelegate")                                    \
    X(AnimatorCtrl::OnPlayEndDelegate, "AnimatorCtrl", "OnPlayEndDelegate")                                    \
    X(LongPressOrClickEventTrigger::OnLongPressDelegate, "LongPressOrClickEventTrigger", "OnLongPressDelegate") \
    X(LongPressOrClickEventTrigger::OnClickDelegate, "LongPressOrClickEventTrigger", "OnClickDelegate")        \
    X(LongPressOrClickEventTrigger::OnLongPressExitDelegate, "LongPressOrClickEventTrigger", "OnLongPressExitDelegate") \
    X(BookPro::OneClickDelegate, "BookPro", "OneClickDelegate")                                                \
    X(BookPro::TwoClickDelegate, "BookPro", "TwoClickDelegate")                                                \
    X(BookPro::ThreeClickDelegate, "BookPro", "ThreeClickDelegate")                                            \
    X(BookPro::FourClickDelegate, "BookPro", "FourClickDelegate")                                              \
    X(BookPro::FiveClickDelegate, "BookPro", "FiveClickDelegate")                                              \
    X(Slide3DComponent::SlideBegin, "Slide3DComponent", "SlideBegin")                                         \
    X(Slide3DComponent::SlideEnd, "Slide3DComponent", "SlideEnd")                                             \
    X(Slide3DComponent::DelegateIsCanJump, "Slide3DComponent", "DelegateIsCanJump")                           \
    X(Slide3DComponent::DelegateOnClick, "Slide3DComponent", "DelegateOnClick")                               \
    X(MonuseEvent::MonuseDelegate, "MonuseEvent", "MonuseDelegate")                                            \
    X(RayCastHitControl::HitDelegate, "RayCastHitControl", "HitDelegate")                                      \
    X(SilentUpdateMgr::OpenWaitCallBack, "SilentUpdateMgr", "OpenWaitCallBack")                                \
    X(SilentUpdateMgr::GetProgressCallBack, "SilentUpdateMgr", "GetProgressCallBack")                          \
    X(SilentUpdateMgr::EndWaitCallBack, "SilentUpdateMgr", "EndWaitCallBack")                                  \
    X(Tessmap::MapObjectFinder, "Tessmap", "MapObjectFinder")                                                  \
    X(engine::Action<Tessmap::Map>, "Std", "Action_Tessmap_Map")                                               \
    X(engine::EventAction<Orv::GridCell>, "Engine.Events", "EventAction_Orv_GridCell")                         \
    X(engine::EventAction<Orv::LuaEnhancedScrollerCellView>, "Engine.Events", "EventAction_Orv_LuaEnhancedScrollerCellView") \
    X(engine::EventAction<Orv::LuaBehaviour>, "Engine.Events", "EventAction_Orv_LuaBehaviour")                 \
    X(engine::EventAction<Orv::LuaViewBehaviour>, "Engine.Events", "EventAction_Orv_LuaViewBehaviour")         \
    X(engine::EventAction<Orv::LuaGridCell>, "Engine.Events", "EventAction_Orv_LuaGridCell")
// clang-format on
