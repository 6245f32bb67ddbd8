// SPDX-License-Identifier: MIT
// Social login and sharing: logs the player in with read permissions, sends
// app invitations, shares links and runs read requests against the social
// graph, and reports every outcome to a script function as one text
// (kNullResponse ... below, or the empty text for success).
//
// On the desktop the login is the OAuth 2.0 authorisation-code flow for
// native apps with PKCE (S256): the system browser opens the authorisation
// page (engine::DesktopShare::OpenUrl), the page sends the browser back to a
// one-shot listener on 127.0.0.1 (LoopbackRedirectListener, checked
// `state`), and the code is exchanged for an access token at the token
// endpoint over HTTPS. Graph requests are HTTPS GETs carrying the token in
// an Authorization header. Invitations and shares open the provider's
// dialogs in the browser, which sends it back to a listener on a path of its
// own. Host names come from the settings social.authHost, social.tokenHost
// and social.graphHost; the application id is ProjectSetting::FacebookId.
//
// The access token is kept in memory only and is never written to the log.
// Class-wide; main thread only (the work runs as tasks on the client's
// scheduler).
#pragma once

#include <functional>
#include <string>

namespace orv {

class OrvFacebook {
 public:
  using ResultAction = std::function<void(const std::string&)>;
  using IdAction = std::function<void(const std::string&)>;

  static constexpr const char* kNullResponse = "Null Response !!";
  static constexpr const char* kErrorPrefix = "Error !! ";
  static constexpr const char* kCancelled = "Cancelled !!";
  static constexpr const char* kEmptyResponse = "Empty Response !!";

  static bool isInitialized();
  static bool isLoggedIn();
  static std::string accessToken();
  static std::string userId();

  static void Init();
  static void Login(ResultAction callback, const std::string& permissions);
  static void AppRequest(const std::string& message, const std::string& to, const std::string& excludeIds,
                         const std::string& maxRecipients, const std::string& data, const std::string& title,
                         ResultAction callback);
  static void Share(const std::string& link, const std::string& title, const std::string& description,
                    const std::string& Image, ResultAction callback);
  static void APIFriends(IdAction creatluatable, ResultAction callback);
  static void APIAppRequests(IdAction creatluatable, ResultAction callback);
  static void API(const std::string& api, ResultAction callback);
  static void Logout();

  // Desktop variants of another platform's calls: they do nothing.
  static void PCLogout() {}
  static void PCFBLoginInit(const std::string& /*iScope*/) {}
  static void PCShareDialog() {}
  static void PCFBLogin(ResultAction /*callback*/, ResultAction /*failcallback*/) {}
  static void PCAPIAppRequests(IdAction /*creatluatable*/, ResultAction /*callback*/) {}
  static bool PcisInitialized() { return false; }
  static bool PCIsLoggedIn() { return false; }
  static std::string PCaccessToken() { return {}; }
  static std::string PCuserId() { return {}; }

  // PKCE (RFC 7636): a verifier of 43 characters from the system's random
  // source, and its S256 challenge.
  static std::string NewCodeVerifier();
  static std::string CodeChallengeS256(const std::string& verifier);

  static void ResetClassStateForTests();
};

}  // namespace orv
