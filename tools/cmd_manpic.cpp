// SPDX-License-Identifier: MIT
// orv-tools manpic: character picture files.
//
//   manpic build MANIFEST OUT   PNG frames -> picture file
//   manpic info FILE            prints the headers
//   manpic extract FILE DIR     every frame back to PNG, plus DIR/manifest.json
//                               that builds the same file again
//
// The manifest (JSON; PNG paths relative to the manifest's folder):
//   { "flag": 0,
//     "animations": [
//       { "pairs": [[0, 4], [0, 5]],          // (action, direction) pairs shown by it;
//                                             // or "action": 0, "direction": 4
//         "posX": -40, "posY": -96, "interval": 100,
//         "frames": [ { "png": "body/rest_4_0.png", "xOffset": 0, "yOffset": 0,
//                       "drawFlag": 0, "name": "rest", "trim": true,
//                       "rect": [0, 0, 96, 128] } ] } ] }       // optional: a cell of a sheet
// PNG rows run top to bottom; the file stores the bottom row first, so the
// tool flips them. "trim" cuts away fully transparent borders and moves the
// offsets so the picture stays where it was (xOffset grows by the columns cut
// on the left, yOffset by the rows cut at the top).
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "ManPicBuild.h"
#include "ToolRegistry.h"
#include "client/core/FileHelper.h"
#include "client/pictures/ManPicFile.h"
#include "client/pictures/ManPicWriter.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using orv::engine::Log;

// A picture in memory with 4 bytes per pixel and no padding between rows, so pixel (x, y) starts
// at (y * width + x) * 4. Trim, Crop and FlipRows all rely on that layout.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom
};

bool LoadPng(const fs::path& path, Image& out) {
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  if (!loaded) {
    Log::Error("manpic: cannot read " + path.string() + ": " + IMG_GetError());
    return false;
  }
  // Whatever format the PNG has, the bytes become R, G, B, A in that order on every platform. Trim
  // depends on this when it reads alpha at byte 3 of a pixel.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  // Copied row by row because an SDL surface may pad its rows: pitch is the distance between rows
  // in bytes and can be larger than width * 4.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * out.width * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(out.width) * 4);
  SDL_FreeSurface(rgba);
  return true;
}

bool SavePng(const fs::path& path, const Image& img) {
  if (img.width == 0 || img.height == 0) {
    // SDL cannot make an empty surface; an empty frame is written as 1 x 1 transparent.
    Image one{1, 1, {0, 0, 0, 0}};
    // Recurses only once, because the replacement picture has no zero side.
    return SavePng(path, one);
  }
  // The surface borrows the pixels of img instead of copying them, so img must outlive it. The
  // const_cast only satisfies SDL's signature; saving just reads the pixels.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.rgba.data()), img.width, img.height, 32,
                                                      img.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok) Log::Error("manpic: cannot write " + path.string() + ": " + IMG_GetError());
  return ok;
}

// Rows top-to-bottom <-> bottom-to-top (the same operation both ways).
std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& px, int w, int h) {
  // A second buffer is needed because source and target rows overlap. With h = 3, row 0 goes to
  // row 2, row 1 stays and row 2 goes to row 0.
  std::vector<uint8_t> out(px.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&out[static_cast<size_t>(h - 1 - y) * row], &px[static_cast<size_t>(y) * row], row);
  return out;
}

// Finds the smallest box around all pixels with non-zero alpha and cuts the picture to it. If a 96
// x 128 picture is visible only in columns 10 to 49 and rows 20 to 99, it becomes 40 x 80, xOffset
// grows by 10 and yOffset by 20.
void Trim(Image& img, int& xOffset, int& yOffset) {
  // The box starts inside out, so the first visible pixel sets all four sides. If there is none,
  // x1 stays -1, which is the test for an empty picture below.
  int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3] != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) {  // nothing visible: keep one transparent pixel
    // The offsets stay as given here, since there is no visible part whose place has to be kept.
    img = Image{1, 1, {0, 0, 0, 0}};
    return;
  }
  Image cut{x1 - x0 + 1, y1 - y0 + 1, {}};
  cut.rgba.resize(static_cast<size_t>(cut.width) * cut.height * 4);
  for (int y = 0; y < cut.height; ++y)
    std::memcpy(&cut.rgba[static_cast<size_t>(y) * cut.width * 4],
                &img.rgba[(static_cast<size_t>(y0 + y) * img.width + x0) * 4], static_cast<size_t>(cut.width) * 4);
  // x0 and y0 are the columns and rows cut away, so each kept pixel has the same position plus
  // offset as before.
  xOffset += x0;
  yOffset += y0;
  img = std::move(cut);
}

// The part [x, y, w, h] of a sheet (x, y: top-left corner).
Image Crop(const Image& sheet, const json& rect, const std::string& png) {
  // at() throws when rect has fewer than four entries; RunBuild catches that like any other
  // manifest error.
  const int x = rect.at(0), y = rect.at(1), w = rect.at(2), h = rect.at(3);
  // The far edges may touch the sheet's border: on a sheet 96 wide, x = 64 with w = 32 gives 96
  // and passes, while x = 65 is refused. Without this check the row copies below could read
  // outside the sheet.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sheet.width || y + h > sheet.height)
    throw std::runtime_error("rect outside " + png);
  Image out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int r = 0; r < h; ++r)
    std::memcpy(&out.rgba[static_cast<size_t>(r) * w * 4], &sheet.rgba[(static_cast<size_t>(y + r) * sheet.width + x) * 4],
                static_cast<size_t>(w) * 4);
  return out;
}

// Reads the manifest, gathers all animations in a ManPicWriter and writes the file in one go at
// the end, so an error in any frame or pair leaves an existing output as it was. Returns 0 or 1 as
// the exit code.
int RunBuild(const std::string& manifestPath, const std::string& outPath) {
  json m;
  try {
    std::ifstream in(manifestPath);
    if (!in) throw std::runtime_error("cannot open " + manifestPath);
    m = json::parse(in);
    // Empty when the manifest is given as a bare file name; dir / png is then just the PNG path,
    // taken from the current folder.
    const fs::path dir = fs::path(manifestPath).parent_path();
    orv::ManPicWriter w;
    w.flag = m.value("flag", 0u);
    std::map<std::string, Image> sheets;  // PNG files read once, however many frames they hold
    for (const auto& a : m.at("animations")) {
      orv::ManPicWriter::Animation anim;
      anim.posX = a.value("posX", 0);
      anim.posY = a.value("posY", 0);
      anim.interval = a.value("interval", 100u);
      for (const auto& f : a.at("frames")) {
        const std::string png = f.at("png").get<std::string>();
        // The key is the path as the manifest spells it, so two spellings of one file are loaded
        // twice.
        auto cached = sheets.find(png);
        if (cached == sheets.end()) {
          Image loaded;
          if (!LoadPng(dir / png, loaded)) return 1;
          cached = sheets.emplace(png, std::move(loaded)).first;
        }
        // A copy, because cropping and trimming change the picture, and later frames may need the
        // same sheet whole.
        Image img = cached->second;
        if (f.contains("rect")) img = Crop(img, f.at("rect"), png);
        int xOff = f.value("xOffset", 0), yOff = f.value("yOffset", 0);
        // Cropping comes first, so the offsets grow by what was cut from the cell and not by the
        // cell's place on the sheet.
        if (f.value("trim", false)) Trim(img, xOff, yOff);
        // The block size is stored in 16 bits; without this check the casts below would silently
        // wrap, 65536 becoming 0.
        if (img.width > 65535 || img.height > 65535) throw std::runtime_error("frame too large");
        orv::ManPicWriter::Frame fr;
        fr.name = f.value("name", std::string());
        fr.xOffset = xOff;
        fr.yOffset = yOff;
        // width and height come from the manifest alone, 0 if left out, and are independent of the
        // PNG. The real pixel size goes into newWidth and newHeight, measured after crop and trim.
        fr.width = static_cast<uint16_t>(f.value("width", 0));
        fr.height = static_cast<uint16_t>(f.value("height", 0));
        fr.drawFlag = f.value("drawFlag", 0u);
        fr.sortAdd = f.value("sortAdd", 0);
        fr.argb = f.value("argb", 0);
        fr.newWidth = static_cast<uint16_t>(img.width);
        fr.newHeight = static_cast<uint16_t>(img.height);
        fr.rgba = FlipRows(img.rgba, img.width, img.height);
        anim.frames.push_back(std::move(fr));
      }
      std::vector<std::pair<int, int>> pairs;
      if (a.contains("pairs"))
        for (const auto& p : a.at("pairs")) pairs.emplace_back(p.at(0).get<int>(), p.at(1).get<int>());
      else
        pairs.emplace_back(a.at("action").get<int>(), a.at("direction").get<int>());
      // The first pair is used without a further check in the call to Add, so an empty "pairs"
      // list must stop here.
      if (pairs.empty()) throw std::runtime_error("an animation needs at least one (action, direction) pair");
      // All pairs are checked before the animation is added, because they serve as plain indexes
      // into aniInd below.
      for (auto [act, dir] : pairs)
        if (act < 0 || act >= orv::sManHeader::kActions || dir < 0 || dir >= orv::sManHeader::kDirections)
          throw std::runtime_error("pair out of range: " + std::to_string(act) + ", " + std::to_string(dir));
      // Add stores the animation under the first pair and returns its number; the other pairs get
      // the same number, so the frames are stored once. For [[0, 4], [0, 5]], Add takes (0, 4) and
      // the loop sets aniInd[0][5] to n.
      const int n = w.Add(pairs[0].first, pairs[0].second, std::move(anim));
      for (size_t i = 1; i < pairs.size(); ++i)
        w.aniInd[static_cast<size_t>(pairs[i].first)][static_cast<size_t>(pairs[i].second)] = static_cast<uint16_t>(n);
    }
    const std::vector<uint8_t> bytes = w.Build();
    const std::string error = orv::FileHelper::ReplaceFile(outPath, std::string(bytes.begin(), bytes.end()));
    if (!error.empty()) {
      Log::Error("manpic: cannot write " + outPath + ": " + error);
      return 1;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("manpic build: ") + e.what());
    return 1;
  }
  return 0;
}

// Loads a picture file for info and extract. On failure it logs the reason and returns null, so
// the callers only have to return 1.
std::shared_ptr<orv::ManPicFile> Open(const std::string& path) {
  auto f = std::make_shared<orv::ManPicFile>();
  f->m_FileName = path;
  f->m_filepath = path;
  if (!f->LoadManPicFile(path)) {
    Log::Error("manpic: " + path + " is not a readable picture file");
    return nullptr;
  }
  return f;
}

int RunInfo(const std::string& path) {
  auto f = Open(path);
  if (!f) return 1;
  std::cout << "Flag " << f->m_ManHeader.Flag << ", " << f->m_ManHeader.AniCount << " animations\n";
  // Lists only the pairs that show something: GetActDirPicidx gives 0 for the others. Its numbers
  // count from 1, which is why the animations below are printed as i + 1.
  for (int act = 0; act < orv::sManHeader::kActions; ++act)
    for (int dir = 0; dir < orv::sManHeader::kDirections; ++dir)
      if (int n = f->GetActDirPicidx(act, dir)) std::cout << "action " << act << " direction " << dir << " -> " << n << "\n";
  for (size_t i = 0; i < f->m_manpiclist.size(); ++i) {
    const auto& a = *f->m_manpiclist[i];
    std::cout << "animation " << i + 1 << ": PosX " << a.PosX() << " PosY " << a.PosY() << " Interval "
              << a.m_AnmHeader.Interval << " frames " << a.piccount() << "\n";
    for (size_t k = 0; k < a.m_picFileHeaders.size(); ++k) {
      const auto& h = a.m_picFileHeaders[k];
      // PicName can carry NUL padding, so it is cut at the first NUL; if there is none, find gives
      // npos and substr keeps the whole name.
      std::cout << "  frame " << k << ": \"" << h.PicName.substr(0, h.PicName.find('\0')) << "\" offset " << h.XOffset
                << "," << h.YOffset << " size " << h.Width << "x" << h.Height << " block " << h.NewWidth << "x"
                << h.NewHeight << " DrawFlag " << h.DrawFlag << " ZPicSize " << h.ZPicSize << " PicRunLenSize "
                << h.PicRunLenSize << "\n";
    }
  }
  return 0;
}

// Writes the frames first and the manifest last. An unreadable frame is skipped and makes the exit
// code 1 at the end, while a PNG that cannot be written stops the work at once, before the
// manifest.
int RunExtract(const std::string& path, const std::string& outDir) {
  auto f = Open(path);
  if (!f) return 1;
  std::error_code ec;
  fs::create_directories(outDir, ec);
  json m;
  m["flag"] = f->m_ManHeader.Flag;
  m["animations"] = json::array();
  int failed = 0;
  for (size_t i = 0; i < f->m_manpiclist.size(); ++i) {
    auto& a = *f->m_manpiclist[i];
    json ja;
    ja["pairs"] = json::array();
    // Turns the lookup table round: it goes through every (action, direction) and collects those
    // that point to this animation. Animation index 0 looks for the value 1, as the table counts
    // from 1.
    for (int act = 0; act < orv::sManHeader::kActions; ++act)
      for (int dir = 0; dir < orv::sManHeader::kDirections; ++dir)
        if (f->GetActDirPicidx(act, dir) == static_cast<int>(i + 1)) ja["pairs"].push_back({act, dir});
    ja["posX"] = a.PosX();
    ja["posY"] = a.PosY();
    ja["interval"] = a.m_AnmHeader.Interval;
    ja["frames"] = json::array();
    for (size_t k = 0; k < a.m_picFileHeaders.size(); ++k) {
      const auto& h = a.m_picFileHeaders[k];
      // A working buffer handed to FramePixels; it is declared outside the call so that it lives
      // until the pixels have been copied out of px.
      std::vector<uint8_t> scratch;
      auto px = a.FramePixels(static_cast<int32_t>(k), scratch);
      Image img{h.NewWidth, h.NewHeight, {}};
      const size_t n = static_cast<size_t>(h.NewWidth) * h.NewHeight * 4;
      // The header's block size must be covered by the pixels, or the copy below would run past
      // their end. A skipped frame gets no manifest entry, so later frames move up in the list but
      // keep k in their file names.
      if (px.size() < n) {
        Log::Error("manpic: animation " + std::to_string(i + 1) + " frame " + std::to_string(k) + " cannot be read");
        ++failed;
        continue;
      }
      // The frame's rows are stored bottom first, so they are flipped for the PNG; RunBuild flips
      // them back.
      img.rgba = FlipRows(std::vector<uint8_t>(px.begin(), px.begin() + static_cast<std::ptrdiff_t>(n)), img.width,
                          img.height);
      // Animations count from 1 and frames from 0, so the first file is anim1_f0.png.
      const std::string name = "anim" + std::to_string(i + 1) + "_f" + std::to_string(k) + ".png";
      if (!SavePng(fs::path(outDir) / name, img)) return 1;
      // There is no "trim" or "rect" entry, so RunBuild takes the PNG whole and leaves these
      // offsets unchanged. The PNG name has no folder, which fits because the manifest lies beside
      // it.
      ja["frames"].push_back({{"png", name},
                              {"name", h.PicName.substr(0, h.PicName.find('\0'))},
                              {"xOffset", h.XOffset},
                              {"yOffset", h.YOffset},
                              {"width", h.Width},
                              {"height", h.Height},
                              {"sortAdd", h.SortAdd},
                              {"drawFlag", h.DrawFlag},
                              {"argb", h.ARGB}});
    }
    m["animations"].push_back(ja);
  }
  const std::string error = orv::FileHelper::ReplaceFile((fs::path(outDir) / "manifest.json").string(), m.dump(2) + "\n");
  if (!error.empty()) {
    Log::Error("manpic: cannot write the manifest: " + error);
    return 1;
  }
  return failed ? 1 : 0;
}

// The positional arguments of one subcommand in their order on the command line; "info" uses only
// the first.
struct Options {
  std::string a, b;
};

void SetupManpic(CLI::App& app) {
  auto* cmd = app.add_subcommand("manpic", "Character picture files: build from PNG frames, print, extract");
  // Exactly one of build, info and extract must be given; manpic alone is a usage error.
  cmd->require_subcommand(1);
  // Each subcommand has its own Options, shared with its callback, which runs after this function
  // has returned.
  auto build = std::make_shared<Options>();
  auto* b = cmd->add_subcommand("build", "Build a picture file from a manifest of PNG frames");
  b->add_option("MANIFEST", build->a, "Manifest (JSON)")->required()->check(CLI::ExistingFile);
  b->add_option("OUT", build->b, "Picture file to write")->required();
  b->callback([build] { orv::tools::SetExitCode(RunBuild(build->a, build->b)); });
  auto info = std::make_shared<Options>();
  auto* i = cmd->add_subcommand("info", "Print the headers of a picture file");
  i->add_option("FILE", info->a, "Picture file")->required()->check(CLI::ExistingFile);
  i->callback([info] { orv::tools::SetExitCode(RunInfo(info->a)); });
  auto extract = std::make_shared<Options>();
  auto* e = cmd->add_subcommand("extract", "Write every frame of a picture file to PNG, with a manifest");
  e->add_option("FILE", extract->a, "Picture file")->required()->check(CLI::ExistingFile);
  e->add_option("DIR", extract->b, "Folder for the PNG files and manifest.json")->required();
  e->callback([extract] { orv::tools::SetExitCode(RunExtract(extract->a, extract->b)); });
}

}  // namespace

// Makes the manifest build callable from outside this file, since RunBuild itself is local to it.
// Returns the same 0 or 1, without setting the tool's exit code.
int orv::tools::BuildManPicFile(const std::string& manifest, const std::string& out) { return RunBuild(manifest, out); }

ORV_TOOL_COMMAND(manpic, SetupManpic)
