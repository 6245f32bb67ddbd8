// SPDX-License-Identifier: MIT
// orv-tools manpic: PNG frames built into a picture file and extracted again
// give the same pixels, the extracted manifest rebuilds the same file, and
// the headers show what the manifest said.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "client/pictures/ManPicFile.h"
#include "support/TestEngine.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

// These tests drive the command-line tool as a separate process and check its work from outside.
// The helpers make RGBA images, save them as PNG and read them back, so a test can write sources
// and a JSON manifest into a temporary folder, run the tool, and compare exit code, printed text
// and files. Built files are also opened with ManPicFile, which checks the tool's output against
// the client's own reader. Within a test the steps depend on each other: extraction reads what the
// build wrote, and the rebuild reads what extraction wrote.
struct Png {
  int w, h;
  std::vector<uint8_t> rgba;  // rows top to bottom
};

void SavePng(const fs::path& p, const Png& img) {
  // The surface borrows the vector's memory instead of copying it, so img must outlive it, and
  // freeing the surface leaves the pixels alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.rgba.data()), img.w, img.h, 32,
                                                      img.w * 4, SDL_PIXELFORMAT_RGBA32);
  // A failed ASSERT here returns from this helper only; the calling test is marked failed but
  // keeps running.
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IMG_SavePNG(s, p.string().c_str()), 0);
  SDL_FreeSurface(s);
}

Png LoadPng(const fs::path& p) {
  SDL_Surface* l = IMG_Load(p.string().c_str());
  // An unreadable file gives an empty image, so a comparison with expected pixels fails instead of
  // crashing.
  if (!l) return {0, 0, {}};
  // RGBA32 means bytes in the order R, G, B, A on any platform, matching Png::rgba whatever format
  // the PNG was loaded in.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(l, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(l);
  Png img{s->w, s->h, std::vector<uint8_t>(static_cast<size_t>(s->w) * s->h * 4)};
  // Rows are copied one by one because a surface's pitch may be larger than width * 4.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&img.rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  return img;
}

// Every pixel different, alpha included (semi-transparent ones too).
Png Pattern(int w, int h, int seed, int border = 0) {
  // Zero fill leaves the border fully transparent; the loops below write only inside it.
  Png img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
  for (int y = border; y < h - border; ++y)
    for (int x = border; x < w - border; ++x) {
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 7 + seed);
      p[1] = static_cast<uint8_t>(y * 13 + seed);
      p[2] = static_cast<uint8_t>(x * y + seed);
      // Alpha stays within 40..255: a sum of 215 gives 255 and 216 wraps to 40. It is never 0, so
      // only the border is fully transparent and the trimmed size is exact.
      p[3] = static_cast<uint8_t>(40 + (x + y * 3 + seed) % 216);
    }
  return img;
}

// Error output is merged into the captured text, so tests can search it for messages. Each call
// replaces the text in out, and 0 counts as success.
int Tool(const std::string& args, std::string* out = nullptr) {
  std::string o;
  const int rc = test::RunCommand(std::string(ORV_TOOLS_EXE) + " " + args + " 2>&1", &o);
  if (out) *out = o;
  return rc;
}

TEST(ManPicToolTest, BuildThenExtractGivesTheSamePixels) {
  test::TempDir tmp("orv-manpic");
  fs::create_directories(tmp / "src");
  const Png rest0 = Pattern(13, 9, 1), rest1 = Pattern(13, 9, 2), walk = Pattern(5, 17, 3);
  const Png padded = Pattern(20, 16, 4, 3);  // a 3-pixel transparent border, trimmed
  SavePng(tmp / "src/rest0.png", rest0);
  SavePng(tmp / "src/rest1.png", rest1);
  SavePng(tmp / "src/walk.png", walk);
  SavePng(tmp / "src/padded.png", padded);
  // The first animation is shared by three action/direction pairs, the second uses the short form
  // with a single pair. Two frames of the first differ in drawFlag, and only the last frame asks
  // for trimming.
  test::WriteFile(tmp / "src/body.json", R"({
    "flag": 7,
    "animations": [
      {"pairs": [[0, 0], [0, 1], [2, 7]], "posX": -20, "posY": -90, "interval": 120,
       "frames": [{"png": "rest0.png", "xOffset": 1, "yOffset": 2, "name": "rest"},
                  {"png": "rest1.png", "xOffset": 1, "yOffset": 2, "drawFlag": 2}]},
      {"action": 1, "direction": 4, "posX": 3, "posY": 4,
       "frames": [{"png": "walk.png"}, {"png": "padded.png", "trim": true, "xOffset": 10, "yOffset": 20}]}
    ]})");
  std::string out;
  ASSERT_EQ(Tool("manpic build " + (tmp / "src/body.json").string() + " " + (tmp / "body.pic").string(), &out), 0)
      << out;

  auto f = std::make_shared<ManPicFile>();
  ASSERT_TRUE(f->LoadManPicFile((tmp / "body.pic").string()));
  EXPECT_EQ(f->m_ManHeader.Flag, 7u);
  // Animation numbers start at 1, while m_manpiclist is indexed from 0: number 1 is
  // m_manpiclist[0].
  EXPECT_EQ(f->GetActDirPicidx(2, 7), 1);
  EXPECT_EQ(f->GetActDirPicidx(1, 4), 2);
  EXPECT_EQ(f->GetShowPosX(0, 1), -20);
  EXPECT_EQ(f->m_manpiclist[0]->m_AnmHeader.Interval, 120u);
  EXPECT_EQ(f->m_manpiclist[0]->PicFileHeaders()[1].DrawFlag, 2u);
  const auto& trimmed = f->m_manpiclist[1]->PicFileHeaders()[1];
  // 20 - 2 * 3 = 14 columns and 16 - 2 * 3 = 10 rows remain; the offsets grow by the cut, 10 + 3 =
  // 13 and 20 + 3 = 23.
  EXPECT_EQ(trimmed.NewWidth, 14);
  EXPECT_EQ(trimmed.NewHeight, 10);
  EXPECT_EQ(trimmed.XOffset, 13) << "the cut left columns move the offset";
  EXPECT_EQ(trimmed.YOffset, 23);

  ASSERT_EQ(Tool("manpic info " + (tmp / "body.pic").string(), &out), 0) << out;
  EXPECT_NE(out.find("action 2 direction 7 -> 1"), std::string::npos) << out;
  EXPECT_NE(out.find("block 14x10"), std::string::npos) << out;

  ASSERT_EQ(Tool("manpic extract " + (tmp / "body.pic").string() + " " + (tmp / "back").string(), &out), 0) << out;
  // Extracted names count animations from 1 and frames from 0.
  EXPECT_EQ(LoadPng(tmp / "back/anim1_f0.png").rgba, rest0.rgba);
  EXPECT_EQ(LoadPng(tmp / "back/anim1_f1.png").rgba, rest1.rgba);
  EXPECT_EQ(LoadPng(tmp / "back/anim2_f0.png").rgba, walk.rgba);
  const Png back = LoadPng(tmp / "back/anim2_f1.png");
  // The width must hold before the loop runs, since its index assumes rows of 14 pixels and an
  // unreadable file would give an empty vector.
  ASSERT_EQ(back.w, 14);
  // The trimmed frame comes back as the cut block, so its pixel (0, 0) is pixel (3, 3) of the
  // padded source.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 14; ++x)
      ASSERT_EQ(0, std::memcmp(&back.rgba[(static_cast<size_t>(y) * 14 + x) * 4],
                               &padded.rgba[(static_cast<size_t>(y + 3) * 20 + x + 3) * 4], 4))
          << x << "," << y;

  // The extracted manifest builds the same file again.
  ASSERT_EQ(Tool("manpic build " + (tmp / "back/manifest.json").string() + " " + (tmp / "again.pic").string(), &out),
            0)
      << out;
  // Comparing whole files also covers stored values that the pixel checks leave out, such as the
  // flag, the interval and the draw flags.
  EXPECT_EQ(test::ReadFile(tmp / "again.pic"), test::ReadFile(tmp / "body.pic"));
}

TEST(ManPicToolTest, BadInputFailsWithAMessage) {
  test::TempDir tmp("orv-manpic");
  test::WriteFile(tmp / "broken.pic", std::string(100, '\x01'));
  test::WriteFile(tmp / "m.json", R"({"animations": [{"action": 13, "direction": 0, "frames": []}]})");
  // The pair is valid here, so the build gets as far as the absent PNG.
  test::WriteFile(tmp / "missing.json", R"({"animations": [{"action": 0, "direction": 0, "frames": [{"png": "no.png"}]}]})");
  std::string out;
  EXPECT_NE(Tool("manpic info " + (tmp / "broken.pic").string(), &out), 0);
  EXPECT_NE(out.find("is not a readable picture file"), std::string::npos) << out;
  EXPECT_NE(Tool("manpic build " + (tmp / "m.json").string() + " " + (tmp / "o.pic").string(), &out), 0);
  EXPECT_NE(out.find("pair out of range"), std::string::npos) << out;
  EXPECT_NE(Tool("manpic build " + (tmp / "missing.json").string() + " " + (tmp / "o.pic").string(), &out), 0);
  EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
  // Both failing builds name the same target, so one check shows that neither left a file behind.
  EXPECT_FALSE(fs::exists(tmp / "o.pic"));
}

}  // namespace

namespace {

TEST(ManPicToolTest, ContentBuildTurnsPictureManifestsIntoListedFiles) {
  test::TempDir tmp("orv-manpic");
  fs::create_directories(tmp / "src/Pictures");
  // One 16 x 8 sheet holds two 8 x 8 cells side by side, which the manifest picks out by rect.
  SavePng(tmp / "src/Pictures/sheet.png", Pattern(16, 8, 5));
  test::WriteFile(tmp / "src/content.json", R"({"resourceVersion": "2.0.0"})");
  test::WriteFile(tmp / "src/Pictures/cape.json", R"({"animations": [{"action": 0, "direction": 4,
    "frames": [{"png": "sheet.png", "rect": [0, 0, 8, 8]}, {"png": "sheet.png", "rect": [8, 0, 8, 8]}]}]})");
  std::string out;
  ASSERT_EQ(Tool("content build " + (tmp / "src").string() + " " + (tmp / "tree").string(), &out), 0) << out;
  // The version folder comes from resourceVersion in content.json, and the manifest's base name
  // becomes man/cape.pic.
  const fs::path dir = tmp / "tree/TW/2.0.0/Pictures";
  const std::string list = test::ReadFile(dir / "PictureList.txt");
  // Searching backwards from position 0 can only match at the start, so cape.pic must be the first
  // entry of the list.
  EXPECT_EQ(list.rfind("man/cape.pic|", 0), 0u) << list;
  auto f = std::make_shared<ManPicFile>();
  ASSERT_TRUE(f->LoadManPicFile((dir / "man/cape.pic").string()));
  EXPECT_EQ(f->GetFrameCount(0, 4), 2);
  EXPECT_EQ(f->m_manpiclist[0]->PicFileHeaders()[1].NewWidth, 8) << "a frame is a cell of the sheet";
}

}  // namespace
