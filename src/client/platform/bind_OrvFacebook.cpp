// SPDX-License-Identifier: MIT
// OrvFacebook as scripts see it: every outcome reaches the script function
// given as one text; the per-entry functions get one id each.
#include "client/platform/OrvFacebook.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {
using orv::OrvFacebook;
using orv::lua::Callback;

// Makes the static functions of OrvFacebook callable from scripts and converts script callbacks on
// the way. The registration passes plain values straight on, while a script function first goes
// through the adapter here, which wraps it into a native function taking one text. When
// OrvFacebook later calls that native function, the text becomes a script value and the script
// function is invoked with it. An unset script function becomes an empty native one, so the choice
// not to listen stays visible to the native side.
OrvFacebook::ResultAction AsText(Callback cb) {
  if (!cb) return nullptr;
  // The callback is captured by value, so the wrapper can be stored and called long after the
  // binding call has returned.
  return [cb](const std::string& text) { cb.Invoke({orv::lua::Value(text)}); };
}
}  // namespace

// PCFBLogin and PCAPIAppRequests are bound to empty lambdas here, so a script must not wait for
// their callbacks: neither function given is invoked. The plus sign before a lambda turns it into
// a plain function pointer, which works only as long as the lambda captures nothing.
ORV_LUA_BINDING(OrvFacebook) {
  using namespace orv;
  // Each Doc text belongs to the entry just before it, so a new entry has to be inserted together
  // with its Doc. The names in braces follow the order of the script arguments.
  lua::Class<OrvFacebook>("OrvFacebook")
      .Doc("Social login, invitations, link sharing and social graph reads.")
      .StaticProperty("isInitialized", +[] { return OrvFacebook::isInitialized(); })
      .Doc("True once the social login is set up.")
      .StaticProperty("isLoggedIn", +[] { return OrvFacebook::isLoggedIn(); })
      .Doc("True while an access token is held.")
      .StaticProperty("accessToken", +[] { return OrvFacebook::accessToken(); })
      .Doc("The current access token (empty when logged out).")
      .StaticProperty("userId", +[] { return OrvFacebook::userId(); })
      .Doc("The user id of the current token.")
      .Static("Init", &OrvFacebook::Init)
      .Doc("Sets the social login up when an application id is set.")
      .Static("Login", +[](Callback cb, std::string permissions) { OrvFacebook::Login(AsText(cb), permissions); })
      .Doc("Logs in with the read permissions (comma-separated); callback(result).", {"callback", "permissions"})
      .Static("AppRequest",
              +[](std::string message, std::string to, std::string excludeIds, std::string maxRecipients,
                  std::string data, std::string title, Callback cb) {
                // The texts are handed on unchanged, maxRecipients included: it crosses as text
                // and is not checked or converted to a number here.
                OrvFacebook::AppRequest(message, to, excludeIds, maxRecipients, data, title, AsText(cb));
              })
      .Doc("Sends an app invitation; callback(result).",
           {"message", "to", "excludeIds", "maxRecipients", "data", "title", "callback"})
      .Static("Share",
              +[](std::string link, std::string title, std::string description, std::string image, Callback cb) {
                // Only the callback is converted; without one, Share receives an empty function.
                OrvFacebook::Share(link, title, description, image, AsText(cb));
              })
      .Doc("Shares a link; callback(result).", {"link", "title", "description", "Image", "callback"})
      .Static("APIFriends", +[](Callback each, Callback cb) { OrvFacebook::APIFriends(AsText(each), AsText(cb)); })
      .Doc("Reads the friends: creatluatable(id) for each, then callback(result).", {"creatluatable", "callback"})
      .Static("APIAppRequests",
              +[](Callback each, Callback cb) { OrvFacebook::APIAppRequests(AsText(each), AsText(cb)); })
      .Doc("Reads the app invitations: creatluatable(senderId) for each, then callback(result).",
           {"creatluatable", "callback"})
      .Static("API", +[](std::string api, Callback cb) { OrvFacebook::API(api, AsText(cb)); })
      .Doc("GET of a graph path; callback(raw answer or failure text).", {"api", "callback"})
      .Static("Logout", &OrvFacebook::Logout)
      .Doc("Logs out (drops the access token).")
      .Static("PCLogout", &OrvFacebook::PCLogout)
      .Doc("Does nothing on the desktop.")
      .Static("PCFBLoginInit", +[](std::string scope) { OrvFacebook::PCFBLoginInit(scope); })
      .Doc("Does nothing on the desktop.", {"iScope"})
      .Static("PCShareDialog", &OrvFacebook::PCShareDialog)
      .Doc("Does nothing on the desktop.")
      .Static("PCFBLogin", +[](Callback, Callback) {})
      .Doc("Does nothing on the desktop.", {"callback", "failcallback"})
      .Static("PCAPIAppRequests", +[](Callback, Callback) {})
      .Doc("Does nothing on the desktop.", {"creatluatable", "callback"})
      .StaticProperty("PcisInitialized", +[] { return OrvFacebook::PcisInitialized(); })
      .Doc("False on the desktop.")
      .StaticProperty("PCIsLoggedIn", +[] { return OrvFacebook::PCIsLoggedIn(); })
      .Doc("False on the desktop.")
      .StaticProperty("PCaccessToken", +[] { return OrvFacebook::PCaccessToken(); })
      .Doc("Empty on the desktop.")
      .StaticProperty("PCuserId", +[] { return OrvFacebook::PCuserId(); })
      .Doc("Empty on the desktop.");
}
