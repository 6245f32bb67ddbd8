// SPDX-License-Identifier: MIT
// Microphone as scripts see it: recording into a clip. Device names are
// read one by one (deviceCount, GetDeviceName).
#include "engine/audio/Microphone.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::Microphone;

// Registers recording as static functions and a static property of one script class, so scripts
// need no Microphone object. A script counts up to deviceCount, turns an index into a name with
// GetDeviceName, and passes that name to Start and then to the calls that query or end the
// recording. No device list is kept here: each lookup asks Microphone::devices() again.
ORV_ENGINE_BINDING(Microphone) {
  Class<Microphone>("Microphone")
      .Doc("Records from a capture device into an audio clip.")
      .StaticProperty("deviceCount", +[] { return static_cast<int>(Microphone::devices().size()); })
      .Doc("Number of capture devices.")
      .Static("GetDeviceName", +[](int i) {
        // Fetched once per call, so the range test and the read below use the same list.
        auto d = Microphone::devices();
        // With two devices, 0 and 1 give names, while -1 and 2 give an empty string.
        return i >= 0 && i < static_cast<int>(d.size()) ? d[static_cast<size_t>(i)] : std::string();
      })
      .Doc("Name of capture device i (0-based; \"\" when out of range).", {"index"})
      .Static("Start", &Microphone::Start)
      .Doc("Starts recording; the clip it records into (nil when the device cannot be opened).",
           {"deviceName", "loop", "lengthSec", "frequency"})
      .Static("End", &Microphone::End)
      .Doc("Stops recording.", {"deviceName"})
      .Static("IsRecording", &Microphone::IsRecording)
      .Doc("Whether a recording runs.", {"deviceName"})
      .Static("GetPosition", &Microphone::GetPosition)
      .Doc("Frames recorded into the clip so far.", {"deviceName"});
}

}  // namespace orv::lua
