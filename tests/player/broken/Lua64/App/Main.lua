local function fail()
  error("the example fails on purpose")
end

function Main()
  fail()
end
