// SPDX-License-Identifier: MIT
// Builds bundles and their resource index from a folder of sources and a
// manifest (docs/content.md, "Bundles"):
//
//   {"version": "1",
//    "sources": {"fonts/font_common.ttf": "/usr/share/fonts/.../DejaVuSans.ttf"},
//    "bundles": [{"name": "ui_demo", "path": "ui/ui_demo.ab", "late": false,
//                 "assets": ["textures/hero.png", "ui/window.prefab.json"]}]}
//
// Asset paths are relative to the manifest's folder; "sources" may say where
// the bytes of an asset path come from instead (relative to that folder, or
// absolute). Each bundle's file is
// written below OUT at its path; OUT/ResourceList.txt is the index, with the
// CRC-32 and size of every bundle file and, as dependencies, the assets of
// other bundles that its templates refer to.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "client/resources/BundleContainer.h"

namespace orv::tools {

struct BuiltBundles {
  BundleContainer index;
  std::vector<std::string> files;  // bundle paths below OUT, in manifest order
};

// A bundle made by another build step (the maps): its assets are files
// kept elsewhere, each under its asset path.
struct ExtraBundle {
  std::string name, path;
  std::vector<std::pair<std::string, std::filesystem::path>> assets;  // asset path, file
};

// Throws std::runtime_error naming what is wrong (an unsafe path, a missing
// source, a duplicate bundle name); nothing is left half written. `extra`
// bundles follow the manifest's.
BuiltBundles BuildBundles(const std::filesystem::path& manifest, const std::filesystem::path& out,
                          const std::vector<ExtraBundle>& extra = {});

}  // namespace orv::tools
