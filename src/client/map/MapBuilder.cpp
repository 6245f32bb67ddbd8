// SPDX-License-Identifier: MIT
#include "client/map/MapBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "client/core/FileHelper.h"
#include "client/map/MapManager.h"
#include "client/map/MapWallPaper.h"
#include "engine/io/SafePath.h"
#include "engine/gfx/Texture.h"

namespace orv {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Turns a readable map source into the files the game loads. Build takes the map's size from the
// background, derives the block grid from the mask, then writes the grid, the map list, the
// navigation data, the wallpaper and the elements in that order. A problem is thrown as an
// exception, and files written before it stay on disk. The navigation step borrows the static grid
// and current map of MapManager for a moment, so nothing else may use them during a build.
void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // The error code is not looked at: a folder that cannot be made shows up as the failed write
  // below.
  fs::create_directories(file.parent_path(), ec);
  const std::string err = FileHelper::ReplaceFile(
      file.string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!err.empty()) throw std::runtime_error("cannot write " + file.string() + ": " + err);
}

void WriteText(const fs::path& file, const std::string& text) { Write(file, {text.begin(), text.end()}); }

std::shared_ptr<engine::Texture> ReadPicture(const fs::path& file) {
  if (!fs::is_regular_file(file)) throw std::runtime_error("picture " + file.string() + " not found");
  const auto bytes = FileHelper::ReadAllBytes(file.string());
  auto tex = engine::Texture::FromImage(bytes, file.filename().string());
  if (!tex) throw std::runtime_error(file.string() + " is not a PNG or JPEG picture");
  return tex;
}

// A name that becomes part of a file and an asset name: letters, digits, '_', '-'.
void CheckName(const std::string& what, const std::string& name) {
  // Commas are refused along with the rest, which matters because map ids and element names become
  // fields of comma-separated lines. The cast to unsigned char is needed since isalnum is
  // undefined for negative values, as bytes above 127 can be.
  if (name.empty() || name.size() > 200 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }))
    throw std::runtime_error(what + " \"" + name + "\" must be letters, digits, '_' or '-'");
}

// RGBA of pixel (x, y) counted from the top-left.
const uint8_t* Pixel(const std::vector<uint8_t>& rows, int w, int h, int x, int y) {
  // The rows are stored bottom row first, so y is flipped: in a picture 4 high, y = 0 reads stored
  // row 3.
  return &rows[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
}

// A w x h block of the picture with its top-left at (x, y), as PNG bytes.
std::vector<uint8_t> Crop(const engine::Texture& tex, int x, int y, int w, int h) {
  // GetPixels32 counts y from the bottom, so the block's lower edge is passed: for height 300, y =
  // 128 and h = 128 that is 44.
  const auto block = tex.GetPixels32(x, tex.height() - y - h, w, h);
  engine::Texture piece(w, h);
  piece.LoadRawTextureData(block);
  return piece.EncodeToPNG();
}

// Returns the new text of the map list: the existing lines without this map's old one, then the
// new line at the end. Dropping the old line matters because the loader keeps the first line of an
// id. The whole first field is compared, so 1001 does not replace 10010. Blank lines are left out
// and CRLF endings become LF; without an existing file the result is the new line alone.
std::string MapListWithLine(const fs::path& file, const sMapData& m) {
  std::string line = m.MapId + "," + std::to_string(m.Width) + "," + std::to_string(m.Height) + "," +
                     std::to_string(m.Block_W) + "," + std::to_string(m.Block_H);
  std::string out;
  if (fs::is_regular_file(file)) {
    const auto bytes = FileHelper::ReadAllBytes(file.string());
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.empty() || l.substr(0, l.find(',')) == m.MapId) continue;
      out += l + "\n";
    }
  }
  return out + line + "\n";
}

}  // namespace

std::vector<uint8_t> MapBuilder::ElementInfoBytes(const std::vector<sElementInfo>& frames) {
  // The count is stored in a single byte, hence the limit; the same holds for the length of a name
  // below.
  if (frames.size() > 255) throw std::runtime_error("an element has at most 255 frames");
  std::vector<uint8_t> b;
  // Writes the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02
  // 01.
  auto i32 = [&b](uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  b.push_back(static_cast<uint8_t>(frames.size()));
  for (const auto& f : frames) {
    if (f.EleName.size() > 255) throw std::runtime_error("frame name too long: " + f.EleName);
    // A frame is a length byte, the name without a terminator and five 4-byte values. A 7-letter
    // name thus takes 28 bytes, and two such frames make a file of 57 with the count.
    b.push_back(static_cast<uint8_t>(f.EleName.size()));
    b.insert(b.end(), f.EleName.begin(), f.EleName.end());
    i32(static_cast<uint32_t>(f.XOffSet));
    i32(static_cast<uint32_t>(f.YOffSet));
    i32(static_cast<uint32_t>(f.SortAdd));
    i32(f.DrawFlag);
    i32(static_cast<uint32_t>(f.ARGB));
  }
  return b;
}

MapBuilder::Result MapBuilder::Build(const fs::path& srcIn, const fs::path& out) {
  // The source may be given as the folder or as the JSON file itself; picture paths are relative
  // to the folder in both cases.
  const fs::path src = fs::is_directory(srcIn) ? srcIn : srcIn.parent_path();
  const fs::path jsonFile = fs::is_directory(srcIn) ? srcIn / "map.json" : srcIn;
  std::ifstream in(jsonFile);
  if (!in) throw std::runtime_error("map source " + jsonFile.string() + " not found");
  // The last argument lets the source contain comments, which plain JSON forbids.
  const json j = json::parse(in, nullptr, true, true);
  Result r;
  sMapData& m = r.map;
  // The id may be written as a number or a string: 1001 and "1001" give the same map.
  m.MapId = j.at("id").is_string() ? j.at("id").get<std::string>() : std::to_string(j.at("id").get<int64_t>());
  CheckName("map id", m.MapId);
  // Picture paths from the JSON pass through this check before use, for the background, the mask
  // and the frames alike.
  auto safe = [&](const std::string& rel) {
    if (!engine::IsSafeRelativePath(rel)) throw std::runtime_error("path \"" + rel + "\" is not below the source");
    return src / rel;
  };

  // The background fixes the map's size.
  auto background = ReadPicture(safe(j.at("background").get<std::string>()));
  m.Width = background->width();
  m.Height = background->height();
  const int32_t cell = MapManager::cInt_Block_Width;
  // Rounded up so that a partly covered cell counts: 1000 pixels give 63 columns, the last one
  // covering 8 pixels.
  m.Block_W = (m.Width + cell - 1) / cell;
  m.Block_H = (m.Height + cell - 1) / cell;

  // The block grid from the mask.
  std::vector<uint8_t> grid(static_cast<size_t>(m.Block_W) * m.Block_H, 0);
  // Without a mask the grid stays all zero and the whole map is walkable.
  if (j.contains("blocks")) {
    auto mask = ReadPicture(safe(j.at("blocks").get<std::string>()));
    const bool perCell = mask->width() == m.Block_W && mask->height() == m.Block_H;
    const bool perPixel = mask->width() == m.Width && mask->height() == m.Height;
    if (!perCell && !perPixel)
      throw std::runtime_error("block mask is " + std::to_string(mask->width()) + "x" + std::to_string(mask->height()) +
                               ", expected " + std::to_string(m.Block_W) + "x" + std::to_string(m.Block_H) +
                               " (one pixel a cell) or the map's size");
    const auto rows = mask->GetPixels32();
    for (int32_t y = 0; y < m.Block_H; ++y)
      for (int32_t x = 0; x < m.Block_W; ++x) {
        // With a full-size mask the cell's centre pixel decides: column 2 reads x = 40. The clamp
        // serves the cut-off last cell, where width 1000 and column 62 would give 1000, one past
        // the end.
        const int px = perCell ? x : std::min(x * cell + cell / 2, m.Width - 1);
        const int py = perCell ? y : std::min(y * cell + cell / 2, m.Height - 1);
        const uint8_t* p = Pixel(rows, mask->width(), mask->height(), px, py);
        // Integer brightness from 0 to 255, as the weights add up to 1000. Pure red gives 76 and
        // blocks, pure green gives 149 and does not.
        const int luma = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
        if (p[3] >= 128 && luma < 128) {
          grid[static_cast<size_t>(x) + static_cast<size_t>(y) * m.Block_W] = 1;
          ++r.blocked;
        }
      }
  }
  const fs::path data = out / "map_data";
  Write(data / ("Map_Block_" + m.MapId + ".bin"), grid);
  WriteText(data / "Map_Info.txt", MapListWithLine(data / "Map_Info.txt", m));
  r.folders.push_back("map_data");

  // Prebuilt navigation data, as the client would build it from the grid.
  if (j.value("navigation", true)) {
    // BuildNavMeshData reads the static map and grid, so this map is swapped in for the call. Both
    // are put back before the result is tested, so the throw below does not leave the tool's map
    // in place.
    const sMapData savedMap = MapManager::m_nowMap;
    const std::vector<uint8_t> savedGrid = MapManager::m_BlockAy();
    MapManager::m_nowMap = m;
    MapManager::m_BlockAy() = grid;
    auto nav = MapManager::BuildNavMeshData();
    MapManager::m_nowMap = savedMap;
    MapManager::m_BlockAy() = savedGrid;
    if (!nav) throw std::runtime_error("no walkable cell: no navigation data");
    // The part before .nav has to equal MapManager::NavMeshAssetName, the name the client asks
    // for.
    Write(out / "map_navmesh" / ("Map_Block_" + m.MapId + "_NavmeshData.asset.nav"), nav->ToBytes());
    r.folders.push_back("map_navmesh");
  }

  // The wallpaper: one picture, or 128-pixel pieces numbered row-major from 1.
  const fs::path own = out / ("map_" + m.MapId);
  r.folders.push_back("map_" + m.MapId);
  // A missing split or one that is no boolean, such as "auto", lets the width decide.
  const std::string split = j.contains("split") && j["split"].is_boolean() ? (j["split"].get<bool>() ? "yes" : "no") : "auto";
  const bool pieces = split == "yes" || (split == "auto" && m.Width >= MapWallPaper::cSingleMapWith);
  if (pieces) {
    if (m.Width < MapWallPaper::cSingleMapWith)
      throw std::runtime_error("a map narrower than 2048 pixels is shown whole; it cannot be split");
    const int P = MapManager::cView_Pice_Size;
    // Rows are rounded up, so a lower strip that is not a full piece high still gets its own row.
    const int cols = m.Width / P, rowsN = (m.Height + P - 1) / P;
    for (int row = 0; row < rowsN; ++row)
      for (int k = 0; k < cols; ++k) {
        // The last row may be shorter: with height 1000 and 128-pixel pieces, row 7 is 104 high.
        const int h = std::min(P, m.Height - row * P);
        // Numbers run on from row to row: with 16 columns, the first piece of the second row is
        // 17.
        Write(own / (MapWallPaper::PiceName(m.MapId, k + 1 + row * cols) + ".png"), Crop(*background, k * P, row * P, P, h));
        ++r.pieces;
      }
  } else {
    Write(own / ("Map_" + m.MapId + ".Map.png"), background->EncodeToPNG());
  }

  // Elements: the list, an info file each, the frames.
  std::string list;
  for (const auto& e : j.value("elements", json::array())) {
    const std::string name = e.at("name").get<std::string>();
    CheckName("element name", name);
    std::vector<sElementInfo> frames;
    for (const auto& f : e.at("frames")) {
      const fs::path file = safe(f.get<std::string>());
      sElementInfo info;
      // Folder and extension are dropped, so sub/mill_01.png becomes mill_01. Frames from
      // different subfolders need different names, because equal ones are written to the same
      // output file.
      info.EleName = file.stem().string();
      CheckName("frame name", info.EleName);
      // sortAdd and additive are given once per element and copied into its frames.
      info.SortAdd = e.value("sortAdd", 0);
      info.DrawFlag = e.value("additive", false) ? 2u : 0u;
      // All 32 bits set, which puts every colour channel at its maximum.
      info.ARGB = -1;
      frames.push_back(info);
      Write(own / (info.EleName + ".png"), ReadPicture(file)->EncodeToPNG());
    }
    Write(data / (name + ".bytes.bin"), ElementInfoBytes(frames));
    // x and y must be present, the other values have defaults. The example in the header gives
    // "mill,100,40,1,0,3".
    list += name + "," + std::to_string(e.at("x").get<int32_t>()) + "," + std::to_string(e.at("y").get<int32_t>()) + "," +
            std::to_string(e.value("level", 1)) + "," + std::to_string(e.value("startFrame", 0)) + "," +
            std::to_string(e.value("flag", 0)) + "\n";
  }
  // Written even for a map without elements, as an empty file.
  WriteText(data / ("Map_Elememt_" + m.MapId + ".Map.txt"), list);
  return r;
}

}  // namespace orv
