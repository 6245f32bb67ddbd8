-- A module of the demo, loaded with require through the deciphering loader.
local Greeter = {}

function Greeter.Hello(who)
  return "Demo: hello from " .. who .. " (" .. _VERSION .. ")"
end

return Greeter
