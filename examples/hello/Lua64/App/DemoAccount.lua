-- The example's account: a login through the registry's account service, which the player's
-- native library answers from a thread of its own; the result comes back on the main thread.

local Pending = require("App.Pending")

local DemoAccount = {}

function DemoAccount.Run()
  local account = Orv.SDKCenter.GetAccount()
  Pending.Begin("login")
  account.DidLoginFinishedCallback = function(err)
    Engine.Debug.Log("hello: login finished, error " .. tostring(err) .. ", account " .. tostring(account:AccountId()))
    Pending.Finish("login")
  end
  account:Login()
end

return DemoAccount
