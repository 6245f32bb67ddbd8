// SPDX-License-Identifier: MIT
// What the resource service needs from its neighbours (resource locations,
// the run-time configuration, the digest helper, the start-up texts and the
// pack unpacker), gathered in one narrow place so that OrvResource reads the
// same whichever class finally provides each piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace orv::resdeps {

// The resource server's base address: "https://" + host + "/QDX/".
std::string ServerUrl();
// The local storage path of a list key (persistent data folder joined with it).
std::string AssetPath(const std::string& assetName);
// "file://" + AssetPath(assetName).
std::string AssetUrl(const std::string& assetName);
// ServerUrl() [+ "Android/"] + assetName + "?" + cache-buster.
std::string CommonPath(const std::string& assetName, bool withPlatformText);
// "?"-less cache-buster: the local time now as an OLE Automation date.
std::string CacheBuster();

// MD5 as 32 upper-case hexadecimal digits.
std::string Md5(const std::vector<uint8_t>& bytes);
std::string Md5(const std::string& bytes);

// The run-time configuration.
void ConfigDeserialize(const std::string& text);
bool ConfigEnableDownloadTimeOutBreak();
bool ConfigEnableLoadFromStreamingAsset();
bool ConfigCopyResourceFromStreamingAsset();
// How many file requests an update keeps running at once (the setting
// update.requestsInFlight, 1 to 32; 1 by default).
size_t UpdateRequestsInFlight();

// The store-redirect texts (title, content, button) of the start-up text set.
struct RedirectTexts {
  std::string title, content, button;
};
RedirectTexts StoreRedirectTexts(bool chinese);

// Unpacks one downloaded pack below the persistent data folder as a routine;
// *everyEntryWritten tells at its end whether every entry was written.
engine::Routine UnpackPack(std::shared_ptr<std::vector<uint8_t>> data, std::shared_ptr<bool> everyEntryWritten);
// The unpacker's progress in the current pack (0..1).
float UnpackProgress();

}  // namespace orv::resdeps
