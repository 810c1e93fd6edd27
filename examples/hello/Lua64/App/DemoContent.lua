-- The example's content update side: the content set in force at launch, its zip version, and
-- what a newer manifest (read here from the package's bytes as a fetched one would be) lists
-- that the set in force lacks.

local DemoContent = {}

function DemoContent.Run()
  local updates = Orv.UpdateManager.Instance
  local final = updates.Final
  Engine.Debug.Log("hello: content version " .. final.Version .. " in force, zip version " .. updates.ZipVersion)

  local bytes = Orv.FileUtils.Instance:GetDataFromFile("Data/next-manifest.txt")
  local newer = Orv.Manifest.New()
  newer:Parse(bytes)
  local diff = updates:DifferentInfo(final, newer)
  local names = {}
  for i = 0, diff.Count - 1 do names[#names + 1] = diff:Get(i).Path end
  Engine.Debug.Log("hello: version " .. newer.Version .. " adds " .. diff.Count .. " files of " .. diff.TotalBytes ..
                   " bytes: " .. table.concat(names, ", "))
end

return DemoContent
