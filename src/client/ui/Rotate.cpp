// SPDX-License-Identifier: MIT
#include "client/ui/Rotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace orv {

// Spins an object from its own copy of the angles: Start takes the object's rotation, then each
// Update advances the copy and writes it back.
void Rotate::Start() { angle = transform()->eulerAngles(); }

void Rotate::Update() {
  // A frame of 0.02 seconds adds 2 degrees.
  angle.y += kDegreesPerSecond * static_cast<float>(engine::Time::deltaTime());
  transform()->setEulerAngles(angle);
}

ORV_TYPE(Rotate, engine::Component) {
  type.Field("angle", &Rotate::angle).Doc("The Euler angles applied each frame (degrees).");
}

}  // namespace orv
