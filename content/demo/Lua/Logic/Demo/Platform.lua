-- Platform services in the demo: push messages from the game-server
-- simulator's push endpoint (the setting push.endpoint), logged as they come.
local Platform = {}

function Platform.Start()
  FirebaseMessage.OnInitialized = function()
    Debug.Log("Demo: push service " .. FirebaseMessage.DependencyStatus)
    FirebaseMessage.SubscribueAsync("demo")
  end
  FirebaseMessage.OnTokenReceived = function(token)
    Debug.Log("Demo: push registration token of " .. #token .. " characters")
  end
  FirebaseMessage.OnMessageReceived = function(title, body)
    Debug.Log("Demo: push message " .. title .. ": " .. body)
  end
  FirebaseMessage.InitializeFirebase()
end

return Platform
