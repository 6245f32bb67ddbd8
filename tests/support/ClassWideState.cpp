// SPDX-License-Identifier: MIT
#include "engine/tween/TweenManager.h"
#include "engine/platform/DesktopShare.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/PhotoGallery.h"
#include "client/ui/UIEvent.h"
#include "client/media/OrvAtlas.h"
#include "support/ClassWideState.h"

#include <nlohmann/json.hpp>

#include "client/boot/Artifact.h"
#include "client/core/OrvConfig.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/map/MapManager.h"
#include "client/media/OrvAudio.h"
#include "client/platform/FirebaseMessage.h"
#include "client/platform/OrvFacebook.h"
#include "client/platform/PhotoEditor.h"
#include "client/media/OrvParticle.h"
#include "client/net/OrvNetwork.h"
#include "client/net/ServerData.h"
#include "client/packing/CompressManager.h"
#include "client/pictures/BaseAniPic.h"
#include "client/ui/UIGifImage.h"
#include "client/ui/PlayVedio.h"
#include "client/pictures/ManPicFileManager.h"
#include "client/pictures/ManPic_Role_Show.h"
#include "client/packing/RMSGlobal.h"
#include "client/packing/RMSPacker.h"
#include "client/resources/OrvResource.h"
#include "client/roles/Role_Manager.h"
#include "client/scripting/Lua.h"
#include "client/scripting/LuaHelper.h"
#include "client/scripting/LuaLocalizer.h"
#include "client/scripting/ScriptPackage.h"
#include "client/story/Event_Data.h"
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Microphone.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/gfx/SortingLayer.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/ui/Font.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/web/WebRequest.h"

namespace orv::test {

// Puts static state back in one straight run, group by group: engine, settings, boot and packing,
// scripting, networking, then story and map. Setters and public members are given their starting
// values directly, and other classes are asked to reset themselves. Nothing is returned or
// reported, and an exception from one call would leave the later ones undone. Order counts in the
// scripting group, where the instance pointer is cleared before Teardown and the remaining members
// are set after it.
void ResetClassWideState() {
  // Engine.
  engine::Time::SetClock(nullptr);
  engine::Input::SetMousePosition({0, 0});
  engine::WebRequest::SetExtraCaFile("");
  engine::Application::SetSystemLanguage(engine::SystemLanguage::Unknown);  // from LC_ALL/LANG again
  engine::Application::SetInternetReachabilityOverride(-1);
  engine::NavMesh::ResetClassStateForTests();
  engine::SortingLayer::ResetClassStateForTests();
  // Clearing works just as well on a list that is already empty, so no case has to have used the
  // pictures first.
  ManPicFileManager::manPicFiles.clear();
  ManPicFileManager::manPicRequestList.clear();
  // A loader set by one case may capture that case's locals, so it must be gone before the next
  // one asks for a picture.
  BaseAniPic::loader = nullptr;
  // Gives up this class's hold on the material, so that the next case does not start with the one
  // used before.
  BaseAniPic::defaultMaterial.reset();
  UIGifImage::loader = nullptr;
  // The resting value of this flag is true, unlike the other flags set here.
  ManPic_Role_Show::ReloadLostTexture = true;
  ManPic_Role_Show::defaultMaterial.reset();
  engine::Font::SetDefaultPath("");  // a fresh default font, with no glyphs cached yet
  engine::AssetBundle::UnloadAllAssetBundles(false);
  engine::TweenManager::Reset();
  engine::Microphone::Reset();
  engine::ParticleSystem::ResetDefaultTexture();
  OrvAudio::ResetClassStateForTests();
  PhotoEditor::ResetClassStateForTests();
  FirebaseMessage::ResetClassStateForTests();
  OrvFacebook::ResetClassStateForTests();
  OrvParticle::ResetClassStateForTests();
  // Get hands out the one shared mixer, which is reset in place and not replaced.
  engine::AudioMixer::Get().ResetForTests();
  engine::TouchScreenKeyboard::ResetClassStateForTests();
  OrvAtlas::ResetClassStateForTests();
  PlayVedio::ResetClassStateForTests();
  engine::LocalNotifications::Reset();
  engine::PhotoGallery::Reset();
  engine::DesktopShare::Reset();
  engine::Microphone::Reset();
  OrvAudio::ResetClassStateForTests();
  engine::AudioMixer::Get().ResetForTests();
  engine::TouchScreenKeyboard::ResetClassStateForTests();

  // Settings and configuration.
  Settings::LoadJson(nlohmann::json::object());
  ProjectSetting::ResetClassStateForTests();
  *OrvConfig::Instance() = OrvConfig();

  // Boot, resources, packing.
  Artifact::ResetClassStateForTests();
  OrvResource::ResetClassStateForTests();
  // With a null updater, script packages no longer call into an object of the previous case.
  ScriptPackage::SetUpdater(nullptr);
  RMSGlobal::RESOURCES_VERSION.clear();
  RMSPacker::progressHandler = nullptr;
  CompressManager::Dispose();

  // Scripting. The previous case's engine, and the host component with it,
  // is gone: only the class-wide members remain to be dropped.
  Lua::instance = nullptr;
  // By now the instance pointer is null, so Teardown cannot reach the dead component through it.
  Lua::Teardown();
  Lua::initialized = false;
  Lua::loader.reset();
  // A literal that repeats a starting value: if the main script's default name changes, it has to
  // change here too.
  Lua::luaMainScriptName = "LuaArtifact";
  // The defines are set up again by their own function, so their values need not be repeated here.
  LuaHelper::InitAppDefine();
  LuaHelper::initNotification = false;
  LuaLocalizer::LuaFileListPath.clear();
  LuaLocalizer::LuaPersistentDataPath.clear();
  LuaLocalizer::LuaFilePathList.clear();

  // Networking.
  OrvNetwork::ResetClassStateForTests();
  // Assigns a value-initialised time through the accessor, not the current time.
  ServerData::GameDateTime() = {};
  ServerData::SetServerNo(0);
  // Like the script name above, 20 has to match the version a fresh process starts with.
  ServerData::SetProject_Version(20);

  // Story tables, map.
  Event_Data::ResetClassStateForTests();
  MapManager::ResetClassStateForTests();
  Role_Manager::ResetClassStateForTests();
}

}  // namespace orv::test
