// The shipped asset set: resources/MANIFEST lists every file the game loads,
// each listed file is in every folder it belongs to and is a well-formed
// PNG, MP3 or TrueType file, iphone pictures are exactly half the ipad ones
// and ipadhd pictures exactly twice,
// and no name the screens load is missing. A missing or damaged asset shows
// up here, not as an empty sprite in a scenario.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/sprite.h"
#include "tests/support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- names the game loads

enum Where { kPictures, kRoot };

// An entry is read in one of two ways, chosen by its range: last >= first makes name a printf
// format, anything else a finished name. The defaults 0 and -1 form an empty range, so
// {"star.png"} stands for itself, while {"prop%d.png", 1, 4} stands for prop1.png to prop4.png,
// both ends included.
struct Required {
  const char* name;  // a plain name, or a format with one %d
  int first = 0;     // range for a format
  int last = -1;
  bool chinese = false;  // also needs its -cn twin (names passed through localeImage)
  Where where = kPictures;
};

// Every picture, sound and font that a screen loads by name, and the
// formats they are built with. The six title tiles are ours to name.
const std::vector<Required>& requiredAssets() {
  // Built once, on the first call, and handed out by reference. A new entry that needs a later
  // field must spell out the earlier ones, which is why plain names with a twin carry 0, -1 before
  // true.
  static const std::vector<Required> list = {
      // splash, About, advertising card
      {"Default.png"},
      {"background_game.png"},
      {"board1.png"},
      {"about_share.png"},
      {"about_more.png"},
      {"about_menu.png"},
      {"privacypolicy.png"},
      {"userrule.png"},
      {"privacy.png"},
      {"logo.png"},
      {"icon.png"},
      {"adtime.png", 0, -1, true},
      // battle
      {"background1.png"},
      {"ground.png"},
      {"cannondown.png"},
      {"cannonup.png"},
      {"cannonshield.png"},
      {"bulletc1.png"},
      {"bulletc2.png"},
      {"bulletc3.png"},
      {"rocket.png"},
      {"rocket2.png"},
      {"bulleth1.png"},
      {"stone1.png"},
      {"stone2.png"},
      {"helibody.png"},
      {"helibladel.png"},
      {"heliblader.png"},
      {"helipropeller.png"},
      {"heligun.png"},
      {"star.png"},
      {"redStar.png"},
      {"pilot.png"},
      {"phead%d.png", 1, 1},
      {"pbody%d.png", 1, 1},
      {"parmleft%d.png", 1, 1},
      {"parmright%d.png", 1, 1},
      {"plegright%d.png", 1, 1},
      {"wreck%d.png", 1, 5},
      {"expose.png"},
      {"fire.png"},
      {"redball.png"},
      // HUD and prop menu
      {"time_dollar.png"},
      {"hp_board.png"},
      {"life_bg.png"},
      {"lifeline.png"},
      {"pauseNormal.png"},
      {"shop_coins.png"},
      {"prop_board.png"},
      {"prop%d.png", 1, 4},
      {"prop_txt_board.png"},
      // pause and game-over overlays
      {"paused.png", 0, -1, true},
      {"resumeNormal.png"},
      {"mainNormal.png"},
      {"againNormal.png"},
      {"shopNormal.png"},
      {"shareNormal.png"},
      {"musicOnNormal.png"},
      {"musicOffNormal.png"},
      {"background_menu.png"},
      {"good_job.png", 0, -1, true},
      {"pass_fail.png", 0, -1, true},
      {"revive.png", 0, -1, true},
      // button stars, main menu
      {"yellowstar.png"},
      {"greystar.png"},
      {"title%d.png", 1, 6},
      {"version2.png"},
      {"tips.png", 0, -1, true},
      {"menu_bar.png"},
      {"continue.png", 0, -1, true},
      {"newgame.png", 0, -1, true},
      {"challenge.png", 0, -1, true},
      {"moregames.png", 0, -1, true},
      {"facebookNormal.png"},
      {"twitterNormal.png"},
      {"aboutus.png"},
      {"shopMenuNormal.png"},
      {"exitnotice.png", 0, -1, true},
      {"exit_yes.png", 0, -1, true},
      {"exit_no.png", 0, -1, true},
      // shop
      {"shop_board.png"},
      {"shopboard%d.png", 1, 8},
      {"shop_buy.png", 0, -1, true},
      {"big_dot.png"},
      {"small_dot.png"},
      {"morecoins.png", 0, -1, true},
      // deal screen
      {"dealCover.png"},
      {"dealNormal%d.png", 0, 5},
      {"dealSelected%d.png", 0, 5},
      {"dealDisabled%d.png", 0, 5},
      {"dealChecked%d.png", 0, 5},
      {"deal_%d.png", 1, 6, true},
      {"continueNormal.png"},
      {"deal_coins.png"},
      {"doublecoins.png", 0, -1, true},
      // beside the picture folders
      {"icons/Icon-60@3x.png", 0, -1, false, kRoot},
      {"fonts/space.ttf", 0, -1, false, kRoot},
      {"audio/click.mp3", 0, -1, false, kRoot},
      {"audio/expose.mp3", 0, -1, false, kRoot},
      {"audio/gun.mp3", 0, -1, false, kRoot},
      {"audio/hitpilot.mp3", 0, -1, false, kRoot},
      {"audio/hitpilot2.mp3", 0, -1, false, kRoot},
      {"audio/littleexpose.mp3", 0, -1, false, kRoot},
      {"audio/rocket.mp3", 0, -1, false, kRoot},
      {"audio/stone.mp3", 0, -1, false, kRoot},
      {"audio/wind.mp3", 0, -1, false, kRoot},
      {"audio/bgaudio.mp3", 0, -1, false, kRoot},
      {"audio/heli.mp3", 0, -1, false, kRoot},
  };
  return list;
}

// Drops the last four characters without looking at them, so the name must end in a four-character
// extension such as .png: "paused.png" becomes "paused-cn.png".
std::string cnTwin(const std::string& png) { return png.substr(0, png.size() - 4) + "-cn.png"; }

// Expands the formats: (name, where) pairs.
std::vector<std::pair<std::string, Where>> requiredNames() {
  std::vector<std::pair<std::string, Where>> out;
  for (const Required& r : requiredAssets()) {
    std::vector<std::string> names;
    // The twin is added after expansion, so each number gets its own: {"deal_%d.png", 1, 6, true}
    // yields twelve names, from deal_1.png and deal_1-cn.png to deal_6.png and deal_6-cn.png.
    if (r.last >= r.first) {
      for (int i = r.first; i <= r.last; ++i) {
        char buf[128];
        std::snprintf(buf, sizeof buf, r.name, i);
        names.emplace_back(buf);
      }
    } else {
      names.emplace_back(r.name);
    }
    for (const std::string& n : names) {
      out.emplace_back(n, r.where);
      if (r.chinese) out.emplace_back(cnTwin(n), r.where);
    }
  }
  return out;
}

// ---------------------------------------------------------------- the manifest

// The picture sets: folder and pixels per point (the content scale the
// launch sets with it).
struct PictureSet {
  const char* folder;
  // Kept as a whole-number ratio so that pixel sizes can be worked out exactly in integers; only
  // scale() goes over to float, and it converts before dividing because 1 / 2 in integers would
  // give 0 for iphone.
  int times, per;  // pixels = points * times / per
  float scale() const { return float(times) / float(per); }
};
// The order counts: the folder check compares lists element by element, so a picture's manifest
// line must name its folders in this same order.
constexpr PictureSet kPictureSets[] = {{"ipadhd", 2, 1}, {"ipad", 1, 1}, {"iphone", 1, 2}};

// Gives null for a folder that is no picture set, "." included, so callers deal with the resource
// root themselves before asking.
const PictureSet* pictureSet(const std::string& folder) {
  for (const PictureSet& s : kPictureSets)
    if (folder == s.folder) return &s;
  return nullptr;
}

// One manifest line. Width and height are in points, which are also the pixels of the ipad copy;
// they stay 0 when the size column is "-". The line number counts from 1 and includes comments and
// blank lines, so it matches what an editor shows.
struct Entry {
  std::string name;
  std::vector<std::string> folders;  // "ipadhd", "ipad", "iphone" or "."
  int width = 0, height = 0;         // pictures only
  int line = 0;
};

// Reads three columns parted by white space: "helipropeller.png ipadhd,ipad,iphone 24x24" gives
// three folders and a size of 24 by 24. It stops at the first bad line and returns false with the
// reason in error; entries read before that line remain in out.
bool parseManifest(const std::string& path, std::vector<Entry>& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    Entry e;
    std::string folders, size, extra;
    // The second half tries to read a fourth word and treats success as an error, so a stray
    // column, or a name with a space in it, is reported instead of being dropped silently.
    if (!(ss >> e.name >> folders >> size) || (ss >> extra)) {
      error = "line " + std::to_string(n) + " is not 'name folders size': " + line;
      return false;
    }
    std::stringstream fs_(folders);
    for (std::string f; std::getline(fs_, f, ',');) e.folders.push_back(f);
    // A "-" passes here for any kind of file. For a picture it is caught later, because the
    // decoding test wants a width above 0.
    if (size != "-" && std::sscanf(size.c_str(), "%dx%d", &e.width, &e.height) != 2) {
      error = "line " + std::to_string(n) + " has a bad size: " + size;
      return false;
    }
    e.line = n;
    out.push_back(e);
  }
  return true;
}

// ---------------------------------------------------------------- decoders

std::vector<uint8_t> readFile(const fs::path& p) {
  // A file that cannot be opened gives an empty vector, not an error, so callers check that the
  // file exists or that the result is not empty.
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Big-endian read, as PNG and TrueType store their numbers: 00 00 00 0D is 13. There is no bounds
// check here or in be16; the caller must already know that the bytes from at onward exist.
uint32_t be32(const std::vector<uint8_t>& b, std::size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t be16(const std::vector<uint8_t>& b, std::size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }

// The CRC that PNG chunks carry, worked out a byte at a time. The table holds the result of eight
// shift steps for each byte value and is built only on the first call. The start value and the
// final inversion are both part of the definition, so leaving out either makes every good chunk
// fail.
uint32_t crc32(const uint8_t* p, std::size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// A PNG whose every chunk is intact (length, CRC) from IHDR to IEND, with
// image data. Gives the pixel size.
bool checkPng(const std::vector<uint8_t>& b, int& w, int& h, std::string& why) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The smallest size that can hold the 8 signature bytes, a 25-byte IHDR chunk (4 length, 4 type,
  // 13 data, 4 CRC) and an empty 12-byte IEND. Testing it first also keeps the signature
  // comparison inside the buffer.
  if (b.size() < 8 + 25 + 12 || !std::equal(sig, sig + 8, b.begin())) {
    why = "no PNG signature";
    return false;
  }
  std::size_t at = 8;
  bool first = true, sawData = false;
  // Twelve bytes are the fixed part of a chunk: length, type and CRC. Having them guaranteed here
  // keeps the subtraction in the next check from wrapping below zero.
  while (at + 12 <= b.size()) {
    uint32_t len = be32(b, at);
    // Compared by subtraction so that a huge length from a damaged file cannot overflow a sum and
    // slip through. Everything read from this chunk below relies on it.
    if (len > b.size() - at - 12) {
      why = "chunk runs past the end";
      return false;
    }
    std::string type(b.begin() + at + 4, b.begin() + at + 8);
    // The CRC covers the type and the data but not the length, hence len + 4 bytes starting at the
    // type. The stored value follows the data.
    if (crc32(&b[at + 4], len + 4) != be32(b, at + 8 + len)) {
      why = "bad CRC in " + type;
      return false;
    }
    if (first) {
      if (type != "IHDR" || len != 13) {
        why = "first chunk is not IHDR";
        return false;
      }
      // The data begins 8 bytes into the chunk, width first and then height. A value too large for
      // int comes out negative and is refused together with zero.
      w = int(be32(b, at + 8));
      h = int(be32(b, at + 12));
      if (w <= 0 || h <= 0) {
        why = "empty image";
        return false;
      }
      first = false;
    }
    if (type == "IDAT") sawData = true;
    // The walk ends at IEND, and only here can the result be true: a file that merely runs out of
    // chunks falls through to "no IEND".
    if (type == "IEND") {
      if (!sawData) why = "no image data";
      return sawData;
    }
    at += 12 + len;
  }
  why = "no IEND";
  return false;
}

// An MPEG audio layer III stream: an optional ID3v2 tag, then frames that
// follow each other exactly to the end (an ID3v1 tag may close it). Gives
// the duration and the sample rate.
bool checkMp3(const std::vector<uint8_t>& b, double& seconds, std::string& why) {
  std::size_t at = 0;
  if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
    // The tag size is stored with seven bits in each byte and leaves out the 10-byte header, and
    // also the 10-byte footer that flag 0x10 announces. Size bytes 00 00 02 01 mean 2 * 128 + 1 =
    // 257, so without a footer the first frame is at byte 267.
    std::size_t size = (std::size_t(b[6] & 0x7F) << 21) | (std::size_t(b[7] & 0x7F) << 14) |
                       (std::size_t(b[8] & 0x7F) << 7) | std::size_t(b[9] & 0x7F);
    at = 10 + size + ((b[5] & 0x10) ? 10 : 0);
  }
  // Bit rates for layer III by the header's four-bit index, for MPEG-1 and for MPEG-2 and 2.5.
  // Indexes 0 and 15 give no usable rate, and the header check refuses them before the tables are
  // used.
  static const int kbps1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kbps2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  static const int rates[3] = {44100, 48000, 32000};
  long long samples = 0;
  int frames = 0, rate = 0;
  while (at + 4 <= b.size()) {
    // An ID3v1 tag is accepted only as exactly the last 128 bytes. It has to be tested before the
    // frame sync, which "TAG" would fail.
    if (b.size() - at == 128 && b[at] == 'T' && b[at + 1] == 'A' && b[at + 2] == 'G') break;
    if (b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) {
      why = "no frame sync at byte " + std::to_string(at);
      return false;
    }
    int version = (b[at + 1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = (b[at + 1] >> 1) & 3;    // 1 = layer III
    int bi = b[at + 2] >> 4, si = (b[at + 2] >> 2) & 3, pad = (b[at + 2] >> 1) & 1;
    if (version == 1 || layer != 1 || bi == 0 || bi == 15 || si == 3) {
      why = "bad frame header at byte " + std::to_string(at);
      return false;
    }
    bool mpeg1 = version == 3;
    // The table holds MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so 44100
    // becomes 22050 or 11025.
    int r = rates[si] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    int kbps = mpeg1 ? kbps1[bi] : kbps2[bi];
    // Frame length in bytes, rounded down, plus the padding byte if the header sets it. At 128
    // kbps and 44100 Hz this is 144 * 128000 / 44100 = 417, or 418 when padded. One byte off and
    // the next turn of the loop finds no frame sync.
    std::size_t len = std::size_t((mpeg1 ? 144 : 72) * kbps * 1000 / r + pad);
    // The duration is all samples divided by a single rate, so the rate must hold for the whole
    // stream. It is 0 only before the first frame.
    if (rate && r != rate) {
      why = "sample rate changes";
      return false;
    }
    rate = r;
    samples += mpeg1 ? 1152 : 576;
    ++frames;
    at += len;
  }
  // The loop adds a frame's length without checking that the whole frame is there, so a truncated
  // last frame shows up as a position past the end. An ID3v2 size larger than the file ends up
  // here too.
  if (at > b.size()) {
    why = "last frame is cut short";
    return false;
  }
  // Empty input and a bare tag arrive here with no frames. Refusing them also keeps the division
  // below from using a rate of 0.
  if (frames < 2) {
    why = "no audio frames";
    return false;
  }
  seconds = double(samples) / rate;
  return true;
}

// A TrueType font: the sfnt version, a table directory that stays inside
// the file with the tables a renderer needs, and the 'head' magic number.
bool checkTtf(const std::vector<uint8_t>& b, std::string& why) {
  if (b.size() < 12 || (be32(b, 0) != 0x00010000u && be32(b, 0) != 0x74727565u)) {
    why = "not a TrueType font";
    return false;
  }
  int n = be16(b, 4);
  // Each directory record takes 16 bytes after the 12-byte header, so the eight tables asked for
  // below already need 12 + 128 = 140 bytes.
  if (b.size() < std::size_t(12 + 16 * n)) {
    why = "table directory is cut short";
    return false;
  }
  std::map<std::string, std::pair<uint32_t, uint32_t>> tables;
  for (int i = 0; i < n; ++i) {
    std::size_t rec = 12 + 16 * std::size_t(i);
    // A record is tag, checksum, offset and length, four bytes each. The checksum is not compared,
    // so altered bytes inside a table can go unnoticed here.
    uint32_t off = be32(b, rec + 8), len = be32(b, rec + 12);
    if (off > b.size() || len > b.size() - off) {
      why = "a table runs past the end";
      return false;
    }
    tables[std::string(b.begin() + rec, b.begin() + rec + 4)] = {off, len};
  }
  for (const char* t : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name"}) {
    if (!tables.count(t)) {
      why = std::string("no '") + t + "' table";
      return false;
    }
  }
  auto head = tables["head"];
  // The magic number sits at bytes 12 to 15 of the table, so a length of at least 16 is needed
  // before reading it. That the table lies within the file was settled in the loop above.
  if (head.second < 16 || be32(b, head.first + 12) != 0x5F0F3CF5u) {
    why = "bad 'head' table";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- fixture

class AssetManifest : public ::testing::Test {
 protected:
  // Parses the manifest once for all tests of this fixture. The outcome is only stored here and
  // reported by SetUp, so every test fails with the parser's message instead of running on half a
  // list.
  static void SetUpTestSuite() {
    root_ = new fs::path(FLAK_RESOURCES_DIR);
    entries_ = new std::vector<Entry>();
    error_ = new std::string();
    ok_ = parseManifest((*root_ / "MANIFEST").string(), *entries_, *error_);
  }
  static void TearDownTestSuite() {
    delete root_;
    delete entries_;
    delete error_;
  }
  void SetUp() override { ASSERT_TRUE(ok_) << *error_; }

  static fs::path fileOf(const Entry& e, const std::string& folder) {
    return folder == "." ? *root_ / e.name : *root_ / folder / e.name;
  }
  // Returns the first match or null. The pointer leads into entries_ and is good until the suite
  // is torn down.
  static const Entry* find(const std::string& name) {
    for (const Entry& e : *entries_)
      if (e.name == name) return &e;
    return nullptr;
  }

  static fs::path* root_;
  static std::vector<Entry>* entries_;
  static std::string* error_;
  static bool ok_;
};

fs::path* AssetManifest::root_ = nullptr;
std::vector<Entry>* AssetManifest::entries_ = nullptr;
std::string* AssetManifest::error_ = nullptr;
bool AssetManifest::ok_ = false;

// Tells the two long tracks from the one-shot effects, which are held to different length limits.
// A new music file must be added here or it fails as an effect that is too long.
bool isMusic(const std::string& name) { return name == "audio/bgaudio.mp3" || name == "audio/heli.mp3"; }

}  // namespace

TEST_F(AssetManifest, ListsEveryNameTheGameLoadsInTheRightFolders) {
  std::set<std::string> seen;
  for (const Entry& e : *entries_) {
    // A second line for the same name would never be looked at by find(), so its folders and size
    // could disagree with the first unnoticed.
    EXPECT_TRUE(seen.insert(e.name).second) << e.name << " is listed twice (line " << e.line << ")";
  }
  for (const auto& [name, where] : requiredNames()) {
    const Entry* e = find(name);
    if (!e) {
      ADD_FAILURE() << "the manifest lacks " << name;
      continue;
    }
    // Files beside the picture folders must be listed under "." alone, and pictures under all
    // three sets.
    std::vector<std::string> want{"."};
    if (where == kPictures) {
      want.clear();
      for (const PictureSet& set : kPictureSets) want.push_back(set.folder);
    }
    EXPECT_EQ(e->folders, want) << name;
  }
}

TEST_F(AssetManifest, EveryListedFileExistsAndDecodes) {
  ASSERT_FALSE(entries_->empty());
  for (const Entry& e : *entries_) {
    const std::string ext = fs::path(e.name).extension().string();
    for (const std::string& folder : e.folders) {
      const fs::path p = fileOf(e, folder);
      // A missing file is noted and the loop goes on, so one run names them all. A picture or
      // sound that does not decode ends the test at once, since its size or length would mean
      // nothing.
      if (!fs::is_regular_file(p)) {
        ADD_FAILURE() << "missing " << p;
        continue;
      }
      std::vector<uint8_t> bytes = readFile(p);
      std::string why;
      if (ext == ".png") {
        int w = 0, h = 0;
        ASSERT_TRUE(checkPng(bytes, w, h, why)) << p << ": " << why;
        // resources/ itself (the window icon) holds pictures at their own size.
        static constexpr PictureSet kOwnSize{".", 1, 1};
        const PictureSet* set = folder == "." ? &kOwnSize : pictureSet(folder);
        ASSERT_NE(set, nullptr) << e.name << ": no picture set is named " << folder;
        // Multiplied before dividing, so the half size stays exact for even numbers: 24 points
        // want 48 pixels in ipadhd, 24 in ipad and 24 * 1 / 2 = 12 in iphone. An odd size would be
        // rounded down, which the evenness check below rules out.
        const int wantW = e.width * set->times / set->per;
        const int wantH = e.height * set->times / set->per;
        EXPECT_TRUE(e.width > 0 && e.width % 2 == 0 && e.height % 2 == 0)
            << e.name << ": a picture size must be even so that the iphone copy is exactly half";
        EXPECT_EQ(w, wantW) << p;
        EXPECT_EQ(h, wantH) << p;
      } else if (ext == ".mp3") {
        double seconds = 0;
        ASSERT_TRUE(checkMp3(bytes, seconds, why)) << p << ": " << why;
        if (isMusic(e.name)) {
          EXPECT_GE(seconds, 30.0) << p;
          EXPECT_LE(seconds, 61.0) << p;
          EXPECT_LT(bytes.size(), 1000000u) << p << " is too big for a music track";
        } else {
          EXPECT_GT(seconds, 0.05) << p;
          EXPECT_LT(seconds, 3.0) << p << " is long for a one-shot effect";
        }
      } else if (ext == ".ttf") {
        EXPECT_TRUE(checkTtf(bytes, why)) << p << ": " << why;
      } else {
        ADD_FAILURE() << e.name << ": the manifest lists a kind of file the game does not load";
      }
    }
  }
}

TEST_F(AssetManifest, ChineseTwinsMatchTheirPictures) {
  for (const Entry& e : *entries_) {
    const std::string& n = e.name;
    // The suffix is seven characters long, and the name must be longer so that something is left
    // for the plain one: "paused-cn.png" is matched with "paused.png". A twin of another size or
    // folder list would change the layout with the language.
    if (n.size() > 7 && n.compare(n.size() - 7, 7, "-cn.png") == 0) {
      const Entry* plain = find(n.substr(0, n.size() - 7) + ".png");
      ASSERT_NE(plain, nullptr) << n << " has no plain twin";
      EXPECT_EQ(plain->width, e.width) << n;
      EXPECT_EQ(plain->height, e.height) << n;
      EXPECT_EQ(plain->folders, e.folders) << n;
    }
  }
}

TEST_F(AssetManifest, NoStrayFilesBesideTheListedOnes) {
  // The check in the other direction: from the disk back to the manifest. Both sides are made
  // canonical so that two spellings of one path compare equal. Files lying directly in the
  // resource root are not looked at, as only the folders named below are walked.
  std::set<fs::path> listed;
  for (const Entry& e : *entries_)
    for (const std::string& f : e.folders) listed.insert(fs::weakly_canonical(fileOf(e, f)));
  for (const char* dir : {"ipadhd", "ipad", "iphone", "audio", "icons", "fonts"}) {
    ASSERT_TRUE(fs::is_directory(*root_ / dir)) << dir;
    for (const auto& f : fs::recursive_directory_iterator(*root_ / dir)) {
      if (!f.is_regular_file()) continue;
      if (f.path().filename() == "OFL.txt") continue;  // the font's licence travels with it
      EXPECT_TRUE(listed.count(fs::weakly_canonical(f.path()))) << f.path() << " is not in the manifest";
    }
  }
  EXPECT_TRUE(fs::is_regular_file(*root_ / "fonts" / "OFL.txt")) << "the font ships without its licence";
}

// The checkers themselves must reject damaged files, or the tests above
// could pass on anything.
TEST(AssetDecoders, RejectDamagedFiles) {
  const fs::path res(FLAK_RESOURCES_DIR);
  const std::vector<uint8_t> png = readFile(res / "ipad" / "star.png");
  const std::vector<uint8_t> mp3 = readFile(res / "audio" / "click.mp3");
  const std::vector<uint8_t> ttf = readFile(res / "fonts" / "space.ttf");
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(mp3.empty());
  ASSERT_FALSE(ttf.empty());
  int w = 0, h = 0;
  double s = 0;
  std::string why;
  // The untouched files must pass first; otherwise a rejection below could come from the sample
  // itself and not from the damage done to it.
  ASSERT_TRUE(checkPng(png, w, h, why)) << why;
  ASSERT_TRUE(checkMp3(mp3, s, why)) << why;
  ASSERT_TRUE(checkTtf(ttf, why)) << why;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int kind;  // 0 png, 1 mp3, 2 ttf
  };
  std::vector<Case> cases;
  cases.push_back({"empty png", {}, 0});
  cases.push_back({"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), 0});
  std::vector<uint8_t> flipped = png;
  // The signature and IHDR take 8 + 25 = 33 bytes, so byte 40 is the last letter of the second
  // chunk's type, which the CRC covers.
  flipped[40] ^= 0x5A;  // inside the first chunk after IHDR: its CRC no longer matches
  cases.push_back({"png with a flipped byte", flipped, 0});
  // With seven bytes gone the frames no longer end where the file does: either the last one
  // reaches past the end, or a closing tag is no longer 128 bytes long and fails the frame sync.
  cases.push_back({"mp3 cut mid-frame", std::vector<uint8_t>(mp3.begin(), mp3.end() - 7), 1});
  std::vector<uint8_t> noise(mp3.size(), 0x42);
  cases.push_back({"mp3 of noise", noise, 1});
  cases.push_back({"png passed as a font", png, 2});
  // After the 12-byte header, 64 bytes have room for three whole directory records, fewer than the
  // eight tables a font must have, so the directory itself is found cut short.
  std::vector<uint8_t> shortFont(ttf.begin(), ttf.begin() + 64);
  cases.push_back({"font cut short", shortFont, 2});
  for (const Case& c : cases) {
    bool ok = c.kind == 0   ? checkPng(c.bytes, w, h, why)
              : c.kind == 1 ? checkMp3(c.bytes, s, why)
                            : checkTtf(c.bytes, why);
    EXPECT_FALSE(ok) << c.what << " was accepted";
  }
}

// Through the engine: every picture loads from every set's folder and, at each
// folder's content scale, occupies the points the layouts were drawn for.
class AssetsThroughEngine : public flaktest::EngineFixture {};

TEST_F(AssetsThroughEngine, EveryPictureLoadsAtItsDesignSizeFromEverySet) {
  std::vector<Entry> entries;
  std::string error;
  ASSERT_TRUE(parseManifest(std::string(FLAK_RESOURCES_DIR) + "/MANIFEST", entries, error)) << error;
  int checked = 0;
  for (const PictureSet& set : kPictureSets) {
    const char* folder = set.folder;
    // Only one folder is searched at a time, so a picture absent from this set cannot be supplied
    // by another. The content scale has to change along with it: 48 pixels at 2.0 and 12 pixels at
    // 0.5 both come to 24 points.
    engine::FileUtils::getInstance()->setSearchPaths({folder});
    engine::Director::getInstance()->setContentScaleFactor(set.scale());
    for (const Entry& e : entries) {
      // Entries in the resource root are sounds, fonts and the window icon, which belong to no
      // picture set.
      if (e.folders.empty() || e.folders[0] == ".") continue;
      engine::Sprite* sprite = engine::Sprite::create(e.name);
      ASSERT_NE(sprite, nullptr) << folder << "/" << e.name;
      EXPECT_FLOAT_EQ(sprite->getContentSize().width, float(e.width)) << folder << "/" << e.name;
      EXPECT_FLOAT_EQ(sprite->getContentSize().height, float(e.height)) << folder << "/" << e.name;
      ++checked;
    }
  }
  // Guards against passing with nothing checked. Each picture counts once per set, so with three
  // sets the manifest must list at least 167 of them.
  EXPECT_GT(checked, 500);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(missingAssetLines().empty()) << missingAssetLines().front();
}
