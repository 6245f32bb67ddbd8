// SPDX-License-Identifier: MIT
// Application as scripts see it: folders, platform, frame rate, Quit.
#include "engine/platform/Application.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

// Registers a script class made only of static members, so scripts read its values from the class
// name without holding an object. Each entry pairs a script name with a static engine function,
// and the Doc after it describes the entry just before it. targetFrameRate is the one entry given
// a setter; the other properties get a getter alone.
ORV_ENGINE_BINDING(Application) {
  // The reachability getter goes through a lambda because the engine returns an enum; the cast
  // hands scripts the plain number 0, 1 or 2, so the numeric values of that enum are part of the
  // script interface.
  Class<Application>("Application")
      .Doc("The running application: its folders, platform and frame rate.")
      .StaticProperty("persistentDataPath", &Application::persistentDataPath)
      .Doc("The folder of files kept between runs.")
      .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath)
      .Doc("The folder of the packaged files.")
      .StaticProperty("temporaryCachePath", &Application::temporaryCachePath)
      .Doc("The folder of temporary files.")
      .StaticProperty("dataPath", &Application::dataPath)
      .Doc("The application data folder.")
      .StaticProperty("platform", &Application::platformName)
      .Doc("The platform name.")
      .StaticProperty("version", &Application::version)
      .Doc("The application version.")
      .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
      .Doc("Running on a phone.")
      .StaticProperty("isPlaying", &Application::isPlaying)
      .Doc("The frame loop is running.")
      .StaticProperty("internetReachability", +[]() { return static_cast<int>(Application::internetReachability()); })
      .Doc("0 not reachable, 1 over a carrier network, 2 over a local network.")
      .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::setTargetFrameRate)
      .Doc("Frames per second the loop aims at.")
      .Static("Quit", &Application::Quit)
      .Doc("Ends the application after this frame.");

}

}  // namespace orv::lua
