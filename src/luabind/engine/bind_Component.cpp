// SPDX-License-Identifier: MIT
// Component as scripts see it: its object and transform; its fields (enabled) come from the
// type registry.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

// Exposes what every component shares: the way to its object and transform, lookup of sibling
// components, and native routines. StartCoroutine takes a routine that has not run yet and returns
// a handle, which the script polls or gives back to StopCoroutine on the component that started
// it.
ORV_ENGINE_BINDING(Component) {
  Class<Component>("Component")
      .Doc("A part of a scene object that the engine calls during the frame.")
      .Base<Object>()
      .Property("gameObject", &Component::gameObject)
      .Doc("The scene object the component is attached to.")
      .Property("transform", &Component::transform)
      .Doc("The transform of that object.")
      .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
      .Doc("Enabled, on an object active in the hierarchy.")
      .Method("GetComponent", +[](Component& c, std::string typeName) -> Component* {
        // A component with no object yields nil instead of dereferencing a null pointer.
        return c.gameObject() ? c.gameObject()->GetComponent(typeName) : nullptr;
      })
      .Doc("The first component of that type name on the same object, or nil.", {"type"})
      .Method("StartCoroutine", +[](Component& c, std::shared_ptr<Routine> r) {
        // Checked before the move below, so a refused routine is left untouched and the script
        // gets an error.
        if (!r || !r->valid()) throw std::invalid_argument("StartCoroutine: a routine not yet started is needed");
        // Moves the routine out of the shared object, so a script still holding that object cannot
        // count on starting it again.
        return std::make_shared<Coroutine>(c.StartCoroutine(std::move(*r)));
      })
      .Doc("Starts a native routine (such as OrvResource.CheckVersionCoroutine's) owned by this component; its "
           "handle. It stops when the component goes or its object is deactivated.",
           {"routine"})
      .Method("StopCoroutine", +[](Component& c, std::shared_ptr<Coroutine> h) {
        // A nil handle is ignored, so a script may stop a routine it never started.
        if (h) c.StopCoroutine(*h);
      })
      .Doc("Stops a routine this component started.", {"handle"});

}

}  // namespace orv::lua
