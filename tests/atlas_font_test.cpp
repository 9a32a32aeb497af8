// The generated atlas texel by texel, its upload, the font's glyphs and the
// text layout.
#include <cstring>
#include <string>
#include <vector>

#include "shell/font_decode.h"
#include "tests/test_game.h"

namespace {

// Texels are stored row after row from the top left, with alpha in the top byte. Nothing checks
// the range, so x and y must stay below ATLAS_SIZE, and the array must have been filled first, by
// fill_atlas_pixels() or build_atlas().
uint32_t texel(int x, int y) {
  return atlas_pixels[y * ATLAS_SIZE + x];
}

// Fills the pixel array directly instead of going through build_atlas(), so these tests look at
// the generated image without a texture being created or locked.
class AtlasTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    fill_atlas_pixels();
  }
};

// One expected texel. Coordinates are absolute in the atlas, so the cases add the cell origin
// themselves. The interesting values sit on the antialiased rims: DiscRimMiddle is 42.5 right and
// 42.5 down of its centre, r 60.104, and 60.5 - 60.104 = 0.396 of 255 gives 101, or 0x65.
struct TexelCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  int x, y;
  uint32_t value;
};

class TexelTest : public AtlasTest, public ::testing::WithParamInterface<TexelCase> {};

TEST_P(TexelTest, HasItsValue) {
  const TexelCase& c = GetParam();
  EXPECT_EQ(texel(c.x, c.y), c.value)
      << std::hex << "texel (" << std::dec << c.x << ", " << c.y << ")";
}

// Cell origins: glow (0, 0), disc (128, 0), ring (256, 0), sparkle (384, 0),
// panel (0, 384). A texel's offset from its cell centre is i - 63.5, j - 63.5.
INSTANTIATE_TEST_SUITE_P(
    Cells, TexelTest,
    ::testing::Values(
        TexelCase{"GlowCentre0", 63, 63, 0xFFFFFFFFu},
        TexelCase{"GlowCentre1", 64, 63, 0xFFFFFFFFu},
        TexelCase{"GlowCentre2", 63, 64, 0xFFFFFFFFu},
        TexelCase{"GlowCentre3", 64, 64, 0xFFFFFFFFu}, TexelCase{"GlowCorner", 0, 0, 0x00FFFFFFu},
        TexelCase{"GlowFarCorner", 127, 127, 0x00FFFFFFu},
        TexelCase{"GlowHalfway", 104, 64, 0x28FFFFFFu},  // r 40.5, a 0.1555
        TexelCase{"DiscCentre", 128 + 64, 64, 0xFFFFFFFFu},
        TexelCase{"DiscInside", 128 + 122, 64, 0xFFFFFFFFu},      // r 58.5
        TexelCase{"DiscRimInner", 128 + 123, 64, 0xFEFFFFFFu},    // r 59.502
        TexelCase{"DiscRimMiddle", 128 + 106, 106, 0x65FFFFFFu},  // r 60.104
        TexelCase{"DiscOutside", 128 + 124, 64, 0x00FFFFFFu},     // r 60.502
        TexelCase{"DiscCorner", 128, 0, 0x00FFFFFFu},
        TexelCase{"RingCentre", 256 + 63, 63, 0x00FFFFFFu},
        TexelCase{"RingBody", 256 + 119, 63, 0xFFFFFFFFu},       // r 55.5
        TexelCase{"RingInnerEdge", 256 + 115, 63, 0x01FFFFFFu},  // r 51.502
        TexelCase{"RingHole", 256 + 114, 63, 0x00FFFFFFu},       // r 50.5
        TexelCase{"RingOuterEdge", 256 + 124, 64, 0x00FFFFFFu},  // r 60.502
        TexelCase{"SparkleCentre", 384 + 64, 64, 0xFFFFFFFFu},
        TexelCase{"SparkleStreak", 384 + 104, 64, 0x59FFFFFFu},   // a 0.3476
        TexelCase{"SparkleStreakUp", 384 + 63, 24, 0x5CFFFFFFu},  // a 0.3624
        TexelCase{"SparkleDiagonal", 384 + 113, 113, 0x00FFFFFFu},
        TexelCase{"SparkleCorner", 384, 0, 0x00FFFFFFu},
        TexelCase{"PanelCentre", 64, 384 + 64, 0xFFFFFFFFu},
        TexelCase{"PanelEdge", 124, 384 + 64, 0x00FFFFFFu},           // 60.5 from the centre
        TexelCase{"PanelCornerInside", 113, 384 + 113, 0xFFFFFFFFu},  // 13.4 from the arc centre
        TexelCase{"PanelCornerRim", 118, 384 + 117,
                  0xB0FFFFFFu},  // a 0.688: 19.81 from the arc centre
        TexelCase{"PanelCornerOutside", 118, 384 + 118, 0x00FFFFFFu},
        TexelCase{"PanelCorner", 0, 384, 0x00FFFFFFu},
        // The white block and what surrounds it.
        TexelCase{"WhiteCentre", 264, 264, 0xFFFFFFFFu},
        TexelCase{"WhiteFirst", 256, 256, 0xFFFFFFFFu},
        TexelCase{"WhiteLast", 271, 271, 0xFFFFFFFFu},
        TexelCase{"RightOfWhite", 272, 264, 0x00000000u},
        TexelCase{"LeftOfWhite", 255, 264, 0x00000000u},
        TexelCase{"BelowWhite", 264, 272, 0x00000000u},
        // Nothing is drawn between the regions.
        TexelCase{"Empty", 200, 300, 0x00000000u}, TexelCase{"RightOfPanel", 128, 400, 0x00000000u},
        TexelCase{"LastTexel", 511, 511, 0x00000000u}),
    [](const ::testing::TestParamInfo<TexelCase>& i) { return std::string(i.param.name); });

// Shape is carried by alpha alone, even where a texel is fully transparent. Were the clear texels
// black, a filtered sample on a rim would mix black into the tint and leave a dark fringe. The
// first loop spans the four 128-wide shape cells, the second the panel.
TEST_F(AtlasTest, EveryShapeTexelIsWhiteWhateverItsAlpha) {
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 512; ++x) {
      // Asserting rather than expecting stops at the first bad texel; a wrong fill would otherwise
      // report tens of thousands of failures.
      ASSERT_EQ(texel(x, y) & 0x00FFFFFFu, 0x00FFFFFFu) << "texel (" << x << ", " << y << ")";
    }
  }
  for (int y = 384; y < 512; ++y) {
    for (int x = 0; x < 128; ++x) {
      ASSERT_EQ(texel(x, y) & 0x00FFFFFFu, 0x00FFFFFFu) << "texel (" << x << ", " << y << ")";
    }
  }
}

// The font as drawn: each row's five dots, 0x10 the leftmost.
struct GlyphRows {
  char ch;
  uint8_t rows[7];
};
// A second copy of the font in a different form, so that a slip in GLYPHS shows up as a
// difference. The order matters: the table test compares entry g here with GLYPHS[g]. The 53
// entries are 26 letters, 10 digits and 17 signs; space has none.
const GlyphRows FONT[53] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x0E, 0x10, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x01, 0x0E}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'-', {0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'*', {0x00, 0x15, 0x0E, 0x1F, 0x0E, 0x15, 0x00}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

TEST(Glyphs, TableHoldsEachCharacterAsRowsOfDotsInOrder) {
  // Must hold before the loop, which indexes GLYPHS up to 52.
  ASSERT_EQ(GLYPH_COUNT, 53);
  for (int g = 0; g < 53; ++g) {
    SCOPED_TRACE(::testing::Message() << "glyph " << g << " '" << FONT[g].ch << "'");
    EXPECT_EQ(GLYPHS[g].ch, FONT[g].ch);
    for (int k = 0; k < 7; ++k) {
      std::string expected;
      // Turns the bits into the dot string that GLYPHS uses, leftmost dot first: 0x0E is 01110 in
      // binary and becomes ".###.".
      for (int i = 0; i < 5; ++i) expected += (FONT[g].rows[k] & (0x10 >> i)) ? '#' : '.';
      // A null row has to end the test here, because building a std::string from a null pointer on
      // the next line is undefined.
      ASSERT_NE(GLYPHS[g].rows[k], nullptr);
      EXPECT_EQ(std::string(GLYPHS[g].rows[k]), expected) << "row " << k;
    }
  }
}

// The dot at row k, column i of code c, or false when c has no glyph.
bool font_dot(int c, int k, int i) {
  for (const GlyphRows& g : FONT) {
    // The cast keeps the comparison between character codes from 0 to 255 even where plain char is
    // signed.
    if ((unsigned char)g.ch == c) return (g.rows[k] & (0x10 >> i)) != 0;
  }
  // Reached for the space and for codes such as '[', whose cells are therefore expected to be
  // empty.
  return false;
}

// Walks all four font rows, 64 cells of 32 by 32, and works back from each texel to the character
// and dot that should cover it. Margins and cells without a glyph are checked too, and unlike the
// shape cells their background must be zero in colour as well as alpha.
TEST_F(AtlasTest, FontRowsHoldEachGlyphAsFourByFourDotsInItsCell) {
  for (int y = 128; y < 256; ++y) {
    for (int x = 0; x < 512; ++x) {
      // Sixteen characters to a row, starting at the space. The integer division has to come
      // before the multiplication by 16: x 40, y 200 gives 0x20 + 2 * 16 + 1 = 0x41, 'A'.
      const int c = 0x20 + (y - 128) / 32 * 16 + x / 32;
      const int cx = x % 32, cy = y % 32;
      bool ink = false;
      // Five dots of 4 texels fill x 6 to 25, seven fill y 2 to 29. The range test has to come
      // before the divisions, since those round towards zero: at cx 3, (3 - 6) / 4 is 0 and would
      // pass for the first column.
      if (cx >= 6 && cx < 26 && cy >= 2 && cy < 30) ink = font_dot(c, (cy - 2) / 4, (cx - 6) / 4);
      ASSERT_EQ(texel(x, y), ink ? 0xFFFFFFFFu : 0x00000000u)
          << "texel (" << x << ", " << y << ") of character 0x" << std::hex << c;
    }
  }
}

TEST_F(AtlasTest, TheLetterAStartsWhereItsCellSays) {
  // 'A' (0x41): cell column 1, row 2, so texels from (32, 192). Dot (k, i)
  // covers cell x 6 + 4i .. 9 + 4i and y 2 + 4k .. 5 + 4k.
  // Row 0 is .###.
  EXPECT_EQ(texel(32 + 6, 192 + 2), 0x00000000u);
  // This texel and the next are opposite corners of dot (0, 1), which pins both its position and
  // its 4 by 4 size.
  EXPECT_EQ(texel(32 + 10, 192 + 2), 0xFFFFFFFFu);
  EXPECT_EQ(texel(32 + 13, 192 + 5), 0xFFFFFFFFu);
  // Row 1 is #...#
  EXPECT_EQ(texel(32 + 6, 192 + 6), 0xFFFFFFFFu);
  EXPECT_EQ(texel(32 + 10, 192 + 6), 0x00000000u);
  // The last texel of dot (1, 4), at the right end of the ink; one step further right is margin.
  EXPECT_EQ(texel(32 + 25, 192 + 9), 0xFFFFFFFFu);
  // The right and bottom margins.
  EXPECT_EQ(texel(32 + 26, 192 + 6), 0x00000000u);
  EXPECT_EQ(texel(32 + 6, 192 + 30), 0x00000000u);
}

// ---------------------------------------------------------------------------
// Upload.

TEST_F(ShellTest, UploadCopiesEachRowAtThePitchTheLockReports) {
  // A row of 512 texels takes 2048 bytes, so this pitch leaves 512 spare bytes after each. Code
  // that took the pitch for the row size would put row 1 in the padding of row 0 and fail both
  // checks below.
  headless.texture_pitch = 2048 + 512;
  build_atlas();
  EXPECT_TRUE(atlas_texture);
  const std::vector<int> expected = {HCALL_TEXTURE_CREATE, HCALL_TEXTURE_LOCK,
                                     HCALL_TEXTURE_UNLOCK};
  EXPECT_EQ(call_kinds(), expected);
  // The pitch is in bytes while the fake's texture is held as 32-bit words: 2560 / 4 = 640 words a
  // row.
  const int words = headless.texture_pitch / 4;
  // Checked first because the loops below index the whole buffer by this size.
  ASSERT_EQ(headless.texture.size(), (size_t)words * ATLAS_SIZE);
  for (int y = 0; y < ATLAS_SIZE; ++y) {
    ASSERT_EQ(std::memcmp(&headless.texture[(size_t)y * words], &atlas_pixels[y * ATLAS_SIZE],
                          ATLAS_SIZE * 4),
              0)
        << "row " << y;
    // The bytes past the row belong to the device and stay as they were.
    for (int w = ATLAS_SIZE; w < words; ++w) {
      // 0xDEADBEEF is the pattern expected in the words that the upload did not write.
      ASSERT_EQ(headless.texture[(size_t)y * words + w], 0xDEADBEEFu) << "row " << y;
    }
  }
}

// Creation failure ends the upload before any lock and must not raise a message box. The next
// frame still has to begin, only without a texture.
TEST_F(ShellTest, AFailedTextureCreationIsSilentAndLeavesNoTexture) {
  headless.texture_create_fails = true;
  build_atlas();
  EXPECT_FALSE(atlas_texture);
  const std::vector<int> expected = {HCALL_TEXTURE_CREATE};
  EXPECT_EQ(call_kinds(), expected);
  EXPECT_TRUE(headless.message_boxes.empty());
  // The pixels were made all the same.
  EXPECT_EQ(texel(264, 264), 0xFFFFFFFFu);
  begin_frame();
  // The recorded argument is 0 here and 1 in the failed lock test below, so it tells whether the
  // frame starts with the atlas texture. Using at(0) makes a missing call fail the test instead of
  // reading past the end.
  EXPECT_EQ(headless.calls[calls_of(HCALL_STATE_2D).at(0)].a, 0);
}

// Unlike a failed creation, a failed lock leaves a texture that exists, and later frames go on
// using it. The call list also shows that no unlock follows a lock that failed.
TEST_F(ShellTest, AFailedLockIsSilentAndKeepsTheTexture) {
  headless.texture_lock_fails = true;
  build_atlas();
  EXPECT_TRUE(atlas_texture);
  const std::vector<int> expected = {HCALL_TEXTURE_CREATE, HCALL_TEXTURE_LOCK};
  EXPECT_EQ(call_kinds(), expected);
  EXPECT_TRUE(headless.message_boxes.empty());
  begin_frame();
  EXPECT_EQ(headless.calls[calls_of(HCALL_STATE_2D).at(0)].a, 1);
}

// ---------------------------------------------------------------------------
// Text.

// Canvas units equal back-buffer pixels.
class TextTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Set after the base SetUp so that it cannot overwrite them. With these values the queued
    // vertices can be compared directly with the coordinates given to draw_text().
    canvas_scale = 1.0f;
    canvas_offset_x = 0.5f;
    canvas_offset_y = 0.5f;
  }
  // The quad of character n: its top-left and bottom-right corners.
  float left(int n) { return vertex_batch[6 * n].x; }
  float top(int n) { return vertex_batch[6 * n].y; }
  // Six vertices make a quad: 0 is the top left, 1 the top right, 2 the bottom right and 5 the
  // bottom left. Callers check batch_count first, since a quad that was not queued would read
  // stale vertices.
  float right(int n) { return vertex_batch[6 * n + 2].x; }
  float bottom(int n) { return vertex_batch[6 * n + 2].y; }
};

TEST_F(TextTest, CentredTextOfEightCharacters) {
  // Each character advances 24 units, 20 of ink and 4 of gap, and the last gap is not counted: (24
  // * 8 - 4) * 2 = 376. Half of that left of 640 gives the 452 below.
  EXPECT_FLOAT_EQ(text_width("ABCDEFGH", 2.0f), 376.0f);
  draw_text(640.0f, 100.0f, 2.0f, 0xFFFFFFFFu, "ABCDEFGH", ALIGN_CENTER);
  ASSERT_EQ(batch_count, 48);
  // Ink from 452 to 828 and 100 to 156; each quad has margins of 6 and 2 dots.
  EXPECT_FLOAT_EQ(left(0) + 6.0f * 2.0f, 452.0f);
  EXPECT_FLOAT_EQ(right(7) - 6.0f * 2.0f, 828.0f);
  EXPECT_FLOAT_EQ(top(0) + 2.0f * 2.0f, 100.0f);
  EXPECT_FLOAT_EQ(bottom(0) - 2.0f * 2.0f, 156.0f);
  for (int n = 0; n < 8; ++n) {
    // Quads are 64 wide but only 48 apart, so neighbours overlap by 16. The first starts at 440,
    // 12 left of the ink, because the cell's left margin is part of the quad.
    EXPECT_FLOAT_EQ(left(n), 440.0f + 48.0f * n) << "character " << n;
    EXPECT_FLOAT_EQ(right(n) - left(n), 64.0f) << "character " << n;
    EXPECT_FLOAT_EQ(bottom(n) - top(n), 64.0f) << "character " << n;
  }
}

TEST_F(TextTest, RightAlignedTextEndsItsInkAtX) {
  draw_text(1260.0f, 10.0f, 1.0f, 0xFFFFFFFFu, "SCORE 10", ALIGN_RIGHT);
  // Eight characters but seven quads, since the space queues none. The final '0' is therefore quad
  // 6, not 7.
  ASSERT_EQ(batch_count, 7 * 6);
  EXPECT_FLOAT_EQ(right(6) - 6.0f, 1260.0f);
}

TEST_F(TextTest, AnUnknownAlignmentIsLeft) {
  // 7 is none of the ALIGN values used here. Left alignment puts the ink at x 100, so the quad
  // starts 6 further left and 2 higher.
  draw_text(100.0f, 10.0f, 1.0f, 0xFFFFFFFFu, "AB", 7);
  ASSERT_EQ(batch_count, 12);
  EXPECT_FLOAT_EQ(left(0), 94.0f);
  EXPECT_FLOAT_EQ(top(0), 8.0f);
}

TEST_F(TextTest, EachCharacterSamplesItsCell) {
  // A half-transparent colour with unequal channels, so that a swapped or altered channel would
  // show in the vertices.
  const Color color = 0x80FF8000u;
  draw_text(0.0f, 0.0f, 1.0f, color, "A[", ALIGN_LEFT);
  ASSERT_EQ(batch_count, 12);
  // 'A' 0x41: u0 = 32 * 1 / 512, v0 = 32 * 6 / 512. '[' 0x5B: 32 * 11, 32 * 7.
  const float cells[2][4] = {{32.0f / 512, 192.0f / 512, 64.0f / 512, 224.0f / 512},
                             {352.0f / 512, 224.0f / 512, 384.0f / 512, 256.0f / 512}};
  for (int n = 0; n < 2; ++n) {
    // Corners 0, 1, 2 and 5 cover all four corners of the cell, which also catches a mirrored or
    // turned quad.
    const Vertex* v = vertex_batch + 6 * n;
    EXPECT_FLOAT_EQ(v[0].u, cells[n][0]) << n;
    EXPECT_FLOAT_EQ(v[0].v, cells[n][1]) << n;
    EXPECT_FLOAT_EQ(v[1].u, cells[n][2]) << n;
    EXPECT_FLOAT_EQ(v[1].v, cells[n][1]) << n;
    EXPECT_FLOAT_EQ(v[2].u, cells[n][2]) << n;
    EXPECT_FLOAT_EQ(v[2].v, cells[n][3]) << n;
    EXPECT_FLOAT_EQ(v[5].u, cells[n][0]) << n;
    EXPECT_FLOAT_EQ(v[5].v, cells[n][3]) << n;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].color, color);
  }
}

TEST_F(TextTest, LowerCaseIsDrawnAsUpperCase) {
  draw_text(10.0f, 20.0f, 1.5f, 0xFFFFFFFFu, "Reef zone", ALIGN_CENTER);
  const int count = batch_count;
  Vertex lower[64];
  // Guards the copy into the fixed array. The eight letters need 48 vertices, as the space adds
  // none.
  ASSERT_LE(count, 64);
  std::memcpy(lower, vertex_batch, sizeof(Vertex) * count);
  // Rewinds the batch so that the second text lands at the start, where it can be compared byte
  // for byte with the saved copy.
  batch_count = 0;
  draw_text(10.0f, 20.0f, 1.5f, 0xFFFFFFFFu, "REEF ZONE", ALIGN_CENTER);
  ASSERT_EQ(batch_count, count);
  EXPECT_EQ(std::memcmp(lower, vertex_batch, sizeof(Vertex) * count), 0);
}

struct LayoutCase {
  const char* name;
  const char* text;
  // Quads expected in the batch, which can be fewer than the characters in the text.
  int quads;
  int first_quad_pen;  // pen position, in advances, of the second queued quad; -1 if none
};

class TextLayoutTest : public TextTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextLayoutTest, QueuesOneQuadPerDrawableCharacterAndAdvancesForAll) {
  const LayoutCase& c = GetParam();
  const float size = 2.0f;
  draw_text(100.0f, 50.0f, size, 0xFFFFFFFFu, c.text, ALIGN_LEFT);
  EXPECT_EQ(batch_count, 6 * c.quads);
  const float n = (float)std::strlen(c.text);
  // The width counts every byte, drawable or not. Empty text comes out negative, (0 - 4) * 2 = -8,
  // and this expectation fixes that result.
  EXPECT_FLOAT_EQ(text_width(c.text, size), (24.0f * n - 4.0f) * size);
  if (c.first_quad_pen >= 0) {
    ASSERT_GE(c.quads, 2);
    // In BeyondTheFont, B follows five characters and so starts at 100 + 48 * 5 - 12 = 328,
    // although the four before it queued nothing.
    EXPECT_FLOAT_EQ(left(1), 100.0f + 24.0f * size * c.first_quad_pen - 6.0f * size);
  }
}

// In BeyondTheFont the literal is split before B because a hex escape takes every hex digit that
// follows, so "\xFFB" would be read as one character. '{' comes right after 'z', just outside the
// lower case range, and \x80 and \xFF are negative where char is signed.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLayoutTest,
    ::testing::Values(LayoutCase{"LetterSpaceLetter", "A B", 2, 2},
                      // Characters in range without a glyph still queue their quad.
                      LayoutCase{"NoGlyphInRange", "[_", 2, 1},
                      // Bytes beyond the font (and not lower case) queue nothing.
                      LayoutCase{"BeyondTheFont",
                                 "A{\x7F\x80\xFF"
                                 "B",
                                 2, 5},
                      LayoutCase{"ControlCode", "A\tB", 2, 2}, LayoutCase{"Empty", "", 0, -1}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST_F(TextTest, LetterSpaceLetterIs68Wide) {
  EXPECT_FLOAT_EQ(text_width("A B", 1.0f), 68.0f);
}

TEST_F(TextTest, ShadowedTextDrawsABlackShadowFirst) {
  draw_text_shadowed(100.0f, 50.0f, 2.0f, 0xFFFFFFFFu, "HI", ALIGN_LEFT);
  // Two characters drawn twice. Quads 0 and 1 are the shadow and 2 and 3 the text, an order that
  // matters because later quads cover earlier ones.
  ASSERT_EQ(batch_count, 24);
  EXPECT_EQ(vertex_batch[0].color, 0x99000000u);
  // At size 2 the shadow lies 3.5 right and down of the text; the 12 is the usual left margin.
  EXPECT_FLOAT_EQ(left(0), 100.0f + 1.5f + 2.0f - 12.0f);
  EXPECT_FLOAT_EQ(top(0), 50.0f + 1.5f + 2.0f - 4.0f);
  EXPECT_EQ(vertex_batch[12].color, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(left(2), 100.0f - 12.0f);
  EXPECT_FLOAT_EQ(top(2), 50.0f - 4.0f);

  // Translucent text gets a shadow of 0.6 of its alpha, rounded.
  batch_count = 0;
  draw_text_shadowed(0.0f, 0.0f, 1.0f, 0x80FF0000u, "A", ALIGN_LEFT);
  // 0.6 * 128 = 76.8 rounds to 77, or 0x4D; cutting it off would give 0x4C. The red of the text
  // does not reach the shadow.
  EXPECT_EQ(vertex_batch[0].color, 0x4D000000u);
  EXPECT_EQ(vertex_batch[6].color, 0x80FF0000u);
}

// Reading drawn text back (shell/font_decode): what draw_text queued reads
// as the texts it drew, and every glyph's dots as its character.

TEST_F(TextTest, DrawnTextsReadBackWithTheirSpacesAndEdges) {
  // Spaces queue no quads, so the reader can know the two in the middle only from the gap between
  // one O and the next, three advances instead of one.
  draw_text(640.0f, 100.0f, 2.0f, 0xFFFFFFFFu, "GO  ON!", ALIGN_CENTER);
  draw_text(20.0f, 30.0f, 1.0f, 0xFF00FF00u, "12:05", ALIGN_LEFT);
  // Placed exactly where a sixth character of "12:05" would stand, at the same height and size, so
  // colour alone sets it apart.
  draw_text(20.0f + 24.0f * 5.0f, 30.0f, 1.0f, 0xFF0000FFu, "X", ALIGN_LEFT);
  const std::vector<DrawnText> texts = read_drawn_texts(vertex_batch, batch_count, 0.0f);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "GO  ON!");
  EXPECT_FLOAT_EQ(texts[0].left, 640.0f - 0.5f * (24.0f * 7.0f - 4.0f) * 2.0f);
  EXPECT_FLOAT_EQ(texts[0].right, 640.0f + 0.5f * (24.0f * 7.0f - 4.0f) * 2.0f);
  EXPECT_FLOAT_EQ(texts[0].top, 100.0f);
  EXPECT_FLOAT_EQ(texts[0].size, 2.0f);
  EXPECT_EQ(texts[0].first, 0);
  EXPECT_EQ(texts[1].text, "12:05");
  EXPECT_EQ(texts[1].color, 0xFF00FF00u);
  // Another colour right after a text is a text of its own.
  EXPECT_EQ(texts[2].text, "X");
  // The index counts vertices, not characters: five quads from "GO  ON!" and five from "12:05"
  // come before it.
  EXPECT_EQ(texts[2].first, 10 * 6);
}

TEST(Glyphs, EveryGlyphsDotsReadAsItsCharacter) {
  for (int g = 0; g < GLYPH_COUNT; ++g) {
    EXPECT_EQ(glyph_character(GLYPHS[g].rows), GLYPHS[g].ch) << "glyph " << g;
  }
  // A single dot in the bottom right corner matches no glyph, and 0 is the answer for that.
  const char* const blank[7] = {".....", ".....", ".....", ".....", ".....", ".....", "....#"};
  EXPECT_EQ(glyph_character(blank), 0);
}

}  // namespace
