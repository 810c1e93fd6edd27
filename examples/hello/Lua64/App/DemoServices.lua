-- The example's use of the file log, the local database and the MD5 helpers. Run() turns on
-- the file log, so that every message from then on is also appended to "log.txt" in the
-- writable folder (the player's --data folder); then it fills a small database there, reads it
-- back, and logs MD5 digests of a text and of the database file, each as a "hello: ..." line.

local DemoServices = {}

local function startFileLog()
  -- New(true) starts the file empty on every run; Init connects it to the engine log.
  LogSys.Init(FileLogger.New(true), true)
  Engine.Debug.Log("hello: file log on")
end

local function useDatabase()
  local db = Orv.SQLite.New()
  assert(db:InitAtWritablePath("hello.db"), "hello.db could not be opened")
  db:Excute([[
    DROP TABLE IF EXISTS greetings;
    CREATE TABLE greetings(id INTEGER PRIMARY KEY, word TEXT);
    INSERT INTO greetings(word) VALUES ('hello'), ('world');
  ]])
  local rows = {}
  assert(db:Prepare("SELECT id, word FROM greetings ORDER BY id") == Orv.SQLite.SQLITE_OK)
  while db:Step() == Orv.SQLite.SQLITE_ROW do
    rows[#rows + 1] = db:ColumnInt(0) .. "=" .. db:ColumnText(1)
  end
  db:Finalized()
  db:Close()
  Engine.Debug.Log("hello: database rows " .. table.concat(rows, ", "))
end

local function useMd5()
  Engine.Debug.Log("hello: md5 of 'hello' is " .. Orv.Md5.Gen("hello"))
  local dbFile = Engine.Application.persistentDataPath .. "/hello.db"
  Engine.Debug.Log("hello: md5 of hello.db is " .. Orv.Md5.FileGen(dbFile))
end

function DemoServices.Run()
  startFileLog()
  useDatabase()
  useMd5()
end

return DemoServices
