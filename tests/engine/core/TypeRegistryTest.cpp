// SPDX-License-Identifier: MIT
// The type registry: fields read and written by name through FieldValue,
// copies that carry declared fields and point references into the copy,
// GetComponent by a base type's name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "support/TestEngine.h"

using namespace orv::engine;

namespace {

// Declares small component types with the registry and checks that their fields can be found,
// written, read and copied by name. Values travel as FieldValue: SetField converts one to the
// member's type or refuses it with a status, and GetField turns the member back into a FieldValue.
// Instantiate uses the same declarations to fill a copied object tree and to redirect references
// that point inside it. Gadget has a field of each kind, SpecialGadget adds inheritance, and
// Legacy stays undeclared to cover copying through Clone. The asset resolver is state shared by
// the whole registry, so a test that installs one must take it away again.
enum class Shape { Round = 0, Square = 3 };

struct Picture {
  // The registry reads an asset's name back from the asset, so a field set to the picture labelled
  // "Sunset" reports "Sunset".
  std::string name() const { return label; }
  std::string label;
};

// A component with a field of each kind, declared with the registry only:
// no copy constructor, no Clone.
class Gadget : public Component {
  ORV_COMPONENT(Gadget)

 public:
  bool on = false;
  int count = 0;
  float weight = 0;
  std::string label;
  glm::vec2 size{0};
  glm::vec3 offset{0};
  Color tint = Color::White();
  Rect area;
  glm::quat turn{1, 0, 0, 0};
  Shape shape = Shape::Round;
  Handle<GameObject> target;
  Component* partner = nullptr;
  std::shared_ptr<Picture> picture;
  std::vector<int> steps;
  std::vector<Gadget*> links;
  int awakeCount = 0;  // not a field

  int twice() const { return 2 * count; }
  // Keeps what partner held when Awake ran. The field is not declared below, so a copy's value
  // comes from its own Awake and shows whether the fields were filled in before it.
  void Awake() override { seenPartnerOnAwake = partner; }
  Component* seenPartnerOnAwake = nullptr;
};

// Adds a single field to Gadget, enough to show that lookup, copying and GetComponent by name
// follow the base type.
class SpecialGadget : public Gadget {
  ORV_COMPONENT(SpecialGadget)

 public:
  float extra = 0;
};

ORV_TYPE(Gadget, Component) {
  // The names listed for Shape are what lets a string such as "Square" be written to the field; a
  // name not in the list is refused. Reading gives the number, 3 for Square. Asset also takes a
  // kind, which is handed to the resolver together with the asset's name. A member left out here
  // cannot be reached by name.
  type.Enum<Shape>("Shape", {{"Round", Shape::Round}, {"Square", Shape::Square}})
      .Field("on", &Gadget::on)
      .Field("count", &Gadget::count)
      .Field("weight", &Gadget::weight)
      .Field("label", &Gadget::label)
      .Field("size", &Gadget::size)
      .Field("offset", &Gadget::offset)
      .Field("tint", &Gadget::tint)
      .Field("area", &Gadget::area)
      .Field("turn", &Gadget::turn)
      .Field("shape", &Gadget::shape)
      .Field("target", &Gadget::target)
      .Field("partner", &Gadget::partner)
      .Asset("picture", "Picture", &Gadget::picture)
      .Field("steps", &Gadget::steps)
      .Field("links", &Gadget::links)
      .ReadOnly("twice", &Gadget::twice);
}
// Only the new field is listed; the others are reached through Gadget, named here as the base.
ORV_TYPE(SpecialGadget, Gadget) { type.Field("extra", &SpecialGadget::extra); }

// Not declared: copies come from Clone, as before the registry.
class Legacy : public Component {
  ORV_COMPONENT(Legacy)

 public:
  int value = 0;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }
};

class TypeRegistryTest : public orv::test::EngineTest {};

TEST_F(TypeRegistryTest, DeclaredTypesAreFoundByNameWithTheirBaseAndFields) {
  const TypeInfo* t = TypeRegistry::Find("SpecialGadget");
  ASSERT_NE(t, nullptr);
  // Compares addresses: lookup by name and lookup by type must lead to the same TypeInfo object.
  EXPECT_EQ(t, &TypeOf<SpecialGadget>());
  EXPECT_EQ(t->base, &TypeOf<Gadget>());
  EXPECT_TRUE(t->IsA("Component"));
  EXPECT_TRUE(t->IsA("Object"));
  ASSERT_NE(t->FindField("count"), nullptr) << "inherited fields are found";
  // "enabled" is declared by neither type here; it comes from Component, at the root of the
  // fields.
  EXPECT_EQ(t->AllFields().front()->name, "enabled") << "the base's fields come first";
  EXPECT_EQ(t->FindField("shape")->type, FieldType::Enum);
  EXPECT_EQ(t->FindField("steps")->elementType, FieldType::Int);
  EXPECT_EQ(t->FindField("links")->objectType, &TypeOf<Gadget>());
  EXPECT_EQ(t->FindField("picture")->assetKind, "Picture");
  EXPECT_TRUE(t->FindField("twice")->readOnly);

  auto made = TypeRegistry::Create("SpecialGadget");
  ASSERT_NE(made, nullptr);
  // Create hands back a base pointer, so the cast checks that the object really is the derived
  // type.
  EXPECT_NE(dynamic_cast<SpecialGadget*>(made.get()), nullptr);
  EXPECT_EQ(TypeRegistry::Create("Transform"), nullptr) << "transforms are not made by name";
  EXPECT_EQ(TypeRegistry::Create("NoSuchType"), nullptr);
}

TEST_F(TypeRegistryTest, FieldsAreWrittenAndReadBackByName) {
  auto* go = GameObject::Create("g");
  auto* other = GameObject::Create("other");
  auto* g = go->AddComponent<Gadget>();
  struct Case {
    const char* field;
    FieldValue in;
    FieldValue out;  // what reading gives afterwards
  };
  // The rows run in order on one object, and later rows overwrite earlier ones: count ends at 3
  // and shape goes to Square and back to Round, which the checks after the loop rely on. Vectors
  // of another length are fitted to the field: a vec3 loses its z in a vec2, and a vec2 gains z =
  // 0 in a vec3.
  const std::vector<Case> cases = {
      {"on", true, true},
      {"count", 7, 7},
      {"count", 2.6, 3},  // a Float into an Int field rounds
      {"weight", 2, 2.0},
      {"label", "hello", "hello"},
      {"size", glm::vec2(1, 2), glm::vec2(1, 2)},
      {"size", glm::vec3(3, 4, 5), glm::vec2(3, 4)},
      {"offset", glm::vec2(1, 2), glm::vec3(1, 2, 0)},
      {"tint", Color{0.5f, 0.25f, 1, 1}, Color{0.5f, 0.25f, 1, 1}},
      {"tint", glm::vec4(0, 1, 0, 0.5f), Color{0, 1, 0, 0.5f}},
      {"area", Rect{1, 2, 3, 4}, Rect{1, 2, 3, 4}},
      {"turn", glm::quat(0, 1, 0, 0), glm::quat(0, 1, 0, 0)},
      {"shape", "Square", 3},
      {"shape", 0, 0},
      {"target", FieldValue(static_cast<Object*>(other)), FieldValue(static_cast<Object*>(other))},
      {"target", FieldValue(), FieldValue(static_cast<Object*>(nullptr))},
      {"partner", FieldValue(static_cast<Object*>(go->transform())), FieldValue(static_cast<Object*>(go->transform()))},
      {"steps", FieldValue::List{1, 2, 3}, FieldValue::List{1, 2, 3}},
      {"enabled", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeRegistry::SetField(*g, c.field, c.in), FieldStatus::Ok) << c.field << " = " << Describe(c.in);
    EXPECT_EQ(TypeRegistry::GetField(*g, c.field), c.out) << c.field << " = " << Describe(c.in);
  }
  EXPECT_FALSE(g->enabled());
  EXPECT_EQ(g->shape, Shape::Round);
  // A read-only field is computed when read: count is 3 by now, so this gives 6.
  EXPECT_EQ(TypeRegistry::GetField(*g, "twice"), FieldValue(2 * g->count));
}

TEST_F(TypeRegistryTest, RefusedValuesChangeNothingAndSaySo) {
  auto* go = GameObject::Create("g");
  auto* g = go->AddComponent<Gadget>();
  // Values that differ from the defaults, so a refused write that reset a field would show up as
  // well as one that stored something.
  g->count = 5;
  g->shape = Shape::Square;
  g->steps = {9};
  struct Case {
    const char* field;
    FieldValue in;
    FieldStatus status;
  };
  // Conversion has limits: an Int is not taken for a Bool, nor a string for a number. A list is
  // accepted or refused as a whole, so {1, "two"} does not leave the 1 behind in steps.
  const std::vector<Case> cases = {
      {"count", "five", FieldStatus::WrongType},
      {"on", 1, FieldStatus::WrongType},
      {"shape", "Triangle", FieldStatus::UnknownEnumName},
      {"partner", FieldValue(static_cast<Object*>(go)), FieldStatus::WrongType},  // a GameObject is no Component
      {"links", FieldValue::List{FieldValue(static_cast<Object*>(go->transform()))}, FieldStatus::WrongType},
      {"steps", FieldValue::List{1, "two"}, FieldStatus::WrongType},
      {"twice", 4, FieldStatus::ReadOnly},
      {"missing", 1, FieldStatus::NoSuchField},
      {"picture", AssetRef{"Sunset", {}}, FieldStatus::AssetNotFound},  // no resolver installed
  };
  for (const Case& c : cases)
    EXPECT_EQ(TypeRegistry::SetField(*g, c.field, c.in), c.status) << c.field << " = " << Describe(c.in);
  EXPECT_EQ(g->count, 5);
  EXPECT_EQ(g->shape, Shape::Square);
  EXPECT_EQ(g->steps, std::vector<int>{9});
  EXPECT_EQ(g->partner, nullptr);
  // Starts as Ok so that the check below proves GetField wrote the status. The None result alone
  // does not name the reason.
  FieldStatus status = FieldStatus::Ok;
  EXPECT_TRUE(TypeRegistry::GetField(*g, "missing", &status).isNone());
  EXPECT_EQ(status, FieldStatus::NoSuchField);
}

TEST_F(TypeRegistryTest, AssetNamesAreResolvedThroughTheGivenOrTheInstalledResolver) {
  auto* g = GameObject::Create("g")->AddComponent<Gadget>();
  auto sunset = std::make_shared<Picture>(Picture{"Sunset"});
  std::vector<std::string> asked;
  // The result must hold a shared_ptr of the field's own asset type. The three outcomes are a
  // fitting asset, one of another type, which gives WrongType and leaves the field as it was, and
  // an empty result when the name is unknown.
  const AssetResolver resolver = [&](std::string_view kind, std::string_view name) -> std::any {
    asked.push_back(std::string(kind) + "/" + std::string(name));
    if (name == "Sunset") return sunset;
    if (name == "Wrong") return std::make_shared<int>(1);  // not a Picture
    return {};
  };
  EXPECT_EQ(TypeRegistry::SetField(*g, "picture", "Sunset", &resolver), FieldStatus::Ok);
  EXPECT_EQ(g->picture, sunset);
  // The kind comes from the field's declaration, not from the caller, who passed only "Sunset".
  EXPECT_EQ(asked, std::vector<std::string>{"Picture/Sunset"});
  const FieldValue value = TypeRegistry::GetField(*g, "picture");
  // The typed get returns a pointer, hence the null check before its name is read.
  const auto* read = value.get<AssetRef>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->name, "Sunset") << "the name comes from the asset";
  EXPECT_EQ(TypeRegistry::SetField(*g, "picture", "Wrong", &resolver), FieldStatus::WrongType);
  EXPECT_EQ(g->picture, sunset);

  // From here on no resolver is passed, so names go to the installed one.
  TypeRegistry::SetAssetResolver(resolver);
  // An empty value clears the field, so the next write has to bring the picture back by its name.
  EXPECT_EQ(TypeRegistry::SetField(*g, "picture", FieldValue()), FieldStatus::Ok);
  EXPECT_EQ(g->picture, nullptr);
  EXPECT_EQ(TypeRegistry::SetField(*g, "picture", AssetRef{"Sunset", {}}), FieldStatus::Ok);
  EXPECT_EQ(g->picture, sunset);
  // The resolver refers to this test's locals and must not stay installed once they are gone. The
  // test of refused values also counts on none being installed.
  TypeRegistry::SetAssetResolver(nullptr);
}

TEST_F(TypeRegistryTest, InstantiateCarriesDeclaredFieldsAndPointsReferencesIntoTheCopy) {
  auto* outside = GameObject::Create("outside");
  auto* root = GameObject::Create("root");
  auto* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform(), false);
  child->transform()->setLocalPosition({1, 2, 3});
  auto* a = root->AddComponent<Gadget>();
  auto* b = child->AddComponent<SpecialGadget>();
  auto* legacy = child->AddComponent<Legacy>();
  legacy->value = 42;
  a->count = 3;
  a->shape = Shape::Square;
  // A handle, a plain pointer and a list each point inside the tree, so each way of holding a
  // reference has to be redirected. The list also holds its own component, a.
  a->target = child;        // inside the tree
  a->partner = b;           // inside
  a->links = {a, b};        // inside, in a list
  b->target = outside;      // outside the tree: kept
  b->partner = outside->transform();
  b->extra = 1.5f;
  // The switch is a declared field of the base, so the copy must come out disabled too.
  b->setEnabled(false);

  GameObject* copy = Engine::Get().Instantiate(root);
  ASSERT_NE(copy, nullptr);
  auto* ca = copy->GetComponent<Gadget>();
  GameObject* cchild = copy->transform()->GetChild(0)->gameObject();
  auto* cb = cchild->GetComponent<SpecialGadget>();
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr) << "a component with no Clone of its own is carried into the copy";
  EXPECT_EQ(ca->count, 3);
  EXPECT_EQ(ca->shape, Shape::Square);
  // Child 0 of the copy stands for the original child, and each reference to an original inside
  // the tree now names its counterpart: child becomes cchild, and {a, b} becomes {ca, cb}.
  EXPECT_EQ(ca->target.get(), cchild);
  EXPECT_EQ(ca->partner, cb);
  EXPECT_EQ(ca->links, (std::vector<Gadget*>{ca, cb}));
  EXPECT_EQ(ca->seenPartnerOnAwake, cb) << "Awake runs once the copy's fields are in place";
  EXPECT_EQ(cb->target.get(), outside);
  EXPECT_EQ(cb->partner, outside->transform());
  EXPECT_FLOAT_EQ(cb->extra, 1.5f);
  EXPECT_FALSE(cb->enabled());
  EXPECT_EQ(cchild->transform()->localPosition(), glm::vec3(1, 2, 3));
  ASSERT_NE(cchild->GetComponent<Legacy>(), nullptr);
  EXPECT_EQ(cchild->GetComponent<Legacy>()->value, 42) << "undeclared types still copy through Clone";
  EXPECT_EQ(a->partner, b) << "the original is untouched";
}

TEST_F(TypeRegistryTest, GetComponentByNameHonoursBaseTypes) {
  auto* go = GameObject::Create("g");
  auto* special = go->AddComponent<SpecialGadget>();
  EXPECT_EQ(go->GetComponent("SpecialGadget"), special);
  // The object holds no plain Gadget; the name matches through the declared base of SpecialGadget.
  EXPECT_EQ(go->GetComponent("Gadget"), special);
  EXPECT_EQ(go->GetComponent("Transform"), go->transform());
  // Asked before a Legacy is added, so the later match is known to come from the new component.
  EXPECT_EQ(go->GetComponent("Legacy"), nullptr);
  auto* legacy = go->AddComponent<Legacy>();
  EXPECT_EQ(go->GetComponent("Legacy"), legacy) << "an undeclared type is found by its own name";
}

}  // namespace
