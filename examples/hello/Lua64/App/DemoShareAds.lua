-- The example's sharing, rewarded ad and push token: each result comes back later from the
-- native library's thread and is logged "hello: ..." on the main thread. An ad request also goes
-- to the host activity as JSON.

local Pending = require("App.Pending")

local DemoShareAds = {}

local function share()
  Pending.Begin("share")
  local s = Orv.SDKCenter.GetShare()
  s.DidShareFinishCallback = function(err)
    Engine.Debug.Log("hello: share finished, error " .. (err and err.Description or "none"))
    Pending.Finish("share")
  end
  s:ShareText("Come and play", 1)
end

local function rewardedAd()
  Pending.Begin("ad closed")
  local ads = Orv.SDKCenter.GetAdmob()
  ads.DidRewardedAdOpenedCallback = function() Engine.Debug.Log("hello: ad opened") end
  ads.DidUserEarnedRewardCallback = function(type, amount)
    Engine.Debug.Log("hello: ad reward " .. tostring(type) .. " x" .. amount)
  end
  ads.DidRewardedAdClosedCallback = function()
    Engine.Debug.Log("hello: ad closed")
    Pending.Finish("ad closed")
  end
  ads:CreateRewardAd("hello-ad", "player-1", "level=3")
  ads:ShowRewardAd()
end

local function pushToken()
  Pending.Begin("push token")
  local push = Orv.SDKCenter.GetRemotePush()
  push.DidRegisterFinishCallback = function(token)
    Engine.Debug.Log("hello: push token " .. tostring(token) .. ", kept " .. Orv.RemotePush.m_token)
    Pending.Finish("push token")
  end
  push:RegisterPush()
end

local function hostAd()
  local info = Orv.AdInfo.New()
  info.AdID = 'the "daily" ad'
  info.Orientation = 1
  info.EventId = "caf\195\169"
  Orv.AdControl.Instance:Watch(info)
  Engine.Debug.Log("hello: ad request handed to the host")
end

function DemoShareAds.Run()
  share()
  rewardedAd()
  pushToken()
  hostAd()
end

return DemoShareAds
