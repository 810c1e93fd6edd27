-- The object pool: copies of a template handed out and given back (one of them after a delay),
-- with the pool's status in the log before and after.

local PoolDemo = {}

function PoolDemo.Run()
  local pool = Orv.PoolManager.Instance
  local spark = Engine.GameObject.New("Spark")
  spark:SetActive(false)  -- the template itself stays out of play

  local a = pool:SpawnObject(spark)
  local b = pool:SpawnObject(spark)
  a.transform:SetParent(nil)  -- spawned copies get their own parent
  b.transform:SetParent(nil)
  pool:PrintStatus()

  assert(pool:Release(a))
  assert(pool:Release(b, 0.2))
  assert(not pool:Release(spark), "the template was never spawned")
  coroutine.start(function()
    coroutine.wait(0.3)
    pool:PrintStatus()  -- both copies idle now, ready for the next spawn
  end)
end

return PoolDemo
