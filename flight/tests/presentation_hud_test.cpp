// The title screen, the HUD, the ring marker and the panels, read back from
// the recorded vertices as texts, shapes and colours.
#include <cmath>

#include "flight/tests/presentation_fixture.h"

namespace {

// Checks the 2D layer by setting the game's globals, drawing one frame through game_render or
// draw_hud, and decoding the recorded vertices into texts, panels and coloured points. The fixture
// calls fresh_frame before each test, and loops over cases call it again so that one case's
// vertices and settings do not leak into the next. Colours are matched exactly, alpha included, so
// they serve both to find an element and to check its fade or blink. Marker tests replace or
// rebuild the matrices after fresh_frame and then call draw_hud directly.
const float PI = 3.14159265f;
const Color WARM = 0xFFFFF2B0u;
const Color BOOST_FILL = 0xFFFFD27Fu;

// Renders into whatever the frame already holds, so a second call without fresh_frame in between
// would also return the first call's texts.
std::vector<TextRun> render_texts() {
  game_render();
  return frame_texts();
}

TEST_F(PresentationTest, TitleScreenTexts) {
  game_state = STATE_TITLE;
  const std::vector<TextRun> runs = render_texts();
  const TextRun* title = find_text(runs, "ORIVANE", 0xFFFFFFFF);
  ASSERT_NE(nullptr, title);
  EXPECT_NEAR(640.0f - 656.0f / 2.0f, title->x, 1e-3f);  // 7 letters at size 4
  EXPECT_NEAR(150.0f, title->y, 1e-3f);
  // The shadow has the same letters as the title, so its half-transparent black is what tells the
  // two apart.
  const TextRun* shadow = find_text(runs, "ORIVANE", 0x80000000);
  ASSERT_NE(nullptr, shadow);
  EXPECT_NEAR(155.5f, shadow->y, 1e-3f);
  EXPECT_NE(nullptr, find_text(runs, "FLY A PAPER PLANE THROUGH TWENTY RINGS", 0xFFE8F4FF));
  EXPECT_NE(nullptr, find_text(runs, "EVERY RING ADDS TIME. KEEP CLEAR OF THE SEA AND THE HILLS.",
                               0xFFCFE6F5));
  // The prompt blinks: at T = 0 its alpha is 0.6.
  EXPECT_NE(nullptr, find_text(runs, "TAP OR PRESS ENTER TO FLY", 0x99FFF2B0));
  EXPECT_TRUE(has_text(
      runs, "STICK OR ARROWS: STEER AND CLIMB   BOOST: SPACE   OR HOLD A FINGER TO STEER"));
  // No HUD over the title.
  EXPECT_FALSE(has_text(runs, "BOOST"));
  EXPECT_FALSE(has_text(runs, "RINGS 0/20"));
}

TEST_F(PresentationTest, BestTimeOnTheTitleOnlyOnceARoundIsWon) {
  game_state = STATE_TITLE;
  std::vector<TextRun> runs = render_texts();
  for (const TextRun& r : runs) EXPECT_EQ(std::string::npos, r.text.find("BEST ")) << r.text;

  fresh_frame();
  game_state = STATE_TITLE;
  // A best time of 0, as fresh_frame leaves it, stands for no round won yet. Here 65.3 seconds is
  // one minute and 5.3 seconds.
  best_time = 65.3f;
  runs = render_texts();
  const TextRun* best = find_text(runs, "BEST 1:05.3", 0xFFFFFFFF);
  ASSERT_NE(nullptr, best);
  EXPECT_NEAR(1250.0f, best->right, 1e-3f);  // right-aligned
  EXPECT_NEAR(680.0f, best->y, 1e-3f);
  EXPECT_NEAR(0.7f, best->size, 1e-5f);
}

TEST_F(PresentationTest, TopBarTexts) {
  // The index of the next ring doubles as the number of rings flown, hence 3/20.
  next_ring = 3;
  const std::vector<TextRun> runs = render_texts();
  const TextRun* rings_text = find_text(runs, "RINGS 3/20", 0xFFFFFFFF);
  ASSERT_NE(nullptr, rings_text);
  EXPECT_NEAR(36.0f, rings_text->x, 1e-3f);
  EXPECT_NEAR(26.0f, rings_text->y, 1e-3f);
  const TextRun* boost = find_text(runs, "BOOST", WARM);
  ASSERT_NE(nullptr, boost);
  EXPECT_NEAR(1044.0f, boost->right, 1e-3f);
  const TextRun* clock = find_text(runs, "28.0", 0xFFFFFFFF);
  ASSERT_NE(nullptr, clock);
  EXPECT_NEAR(22.0f, clock->y, 1e-3f);
  EXPECT_NEAR(1.4f, clock->size, 1e-5f);
  EXPECT_NEAR(640.0f, (clock->x + clock->right) * 0.5f, 1e-3f);  // centred
}

struct ClockCase {
  float time_left;
  float clock;
  const char* text;
  Color color;
};

// The colour runs from white to orange-red by 0.5 + 0.5 sin(10 T). Half-way, green is (255 + 106)
// / 2 = 180.5, rounded to 0xB5, and blue is (255 + 80) / 2 = 167.5, rounded to 0xA8. The limit is
// strict: at 8.0 the clock stays white even at the peak of the pulse.
TEST_F(PresentationTest, ClockPulsesBelowEightSeconds) {
  const ClockCase cases[] = {
      {8.0f, PI / 20.0f, "8.0", 0xFFFFFFFF},         // not yet
      {7.9f, PI / 20.0f, "7.9", 0xFFFF6A50},         // sin(10 T) = 1: full orange-red
      {7.9f, 3.0f * PI / 20.0f, "7.9", 0xFFFFFFFF},  // sin(10 T) = -1: white
      {7.9f, 0.0f, "7.9", 0xFFFFB5A8},               // half-way
      {0.0f, 0.0f, "0.0", 0xFFFFB5A8},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "time left " << c.time_left << " at " << c.clock);
    fresh_frame();
    time_left = c.time_left;
    shell_clock = c.clock;
    const std::vector<TextRun> runs = render_texts();
    // Looked up by row and colour rather than by text, so a wrong colour fails on the null check
    // and a wrong reading on the text comparison.
    const TextRun* clock = text_at(runs, 22.0f, c.color);
    ASSERT_NE(nullptr, clock);
    EXPECT_EQ(c.text, clock->text);
  }
}

TEST_F(PresentationTest, BoostMeterFill) {
  // Pairs of boost energy and expected fill width. The width is 180 times the energy, held at 180
  // above 1, so 0.011 gives 1.98. At 0.01 or less no fill is drawn, which the width 0 stands for.
  const float energies[][2] = {{0.01f, 0.0f}, {0.0f, 0.0f},   {0.011f, 1.98f},
                               {0.5f, 90.0f}, {1.0f, 180.0f}, {1.5f, 180.0f}};
  for (const auto& c : energies) {
    SCOPED_TRACE(testing::Message() << "energy " << c[0]);
    fresh_frame();
    plane.boost_energy = c[0];
    game_render();
    // The ring marker's arrow shares this red, green and blue, and is on screen here because ring
    // 0 is out of view. Its lower alpha keeps it out of the match.
    const std::vector<Point2> fill = vertices_in_color(frame_vertices(), BOOST_FILL);
    if (c[1] == 0.0f) {
      EXPECT_TRUE(fill.empty());
      continue;
    }
    ASSERT_EQ(54u, fill.size());  // one rounded rectangle
    float left = 1e9f, right = -1e9f;
    for (const Point2& p : fill) {
      left = std::fmin(left, p.x);
      right = std::fmax(right, p.x);
    }
    EXPECT_NEAR(1061.0f, left, 1e-3f);
    EXPECT_NEAR(1061.0f + c[1], right, 1e-3f);
  }
}

// Views in which a point (sx - 640, sy - 360, 1) lands on canvas (sx, sy).
void canvas_view() {
  // With an identity view, world and camera space coincide, and m[2][3] makes W equal to z, so at
  // z = 1 the divide changes nothing. A ring for canvas x 39.5 sits at x = -600.5, and 640 + 640 *
  // (-600.5 / 640) gives 39.5 again. The minus sign in m[1][1] makes world y grow down the canvas.
  // Call this after fresh_frame, which rebuilds both matrices from the camera.
  view_matrix = mat4_identity();
  proj_matrix = Mat4{};
  proj_matrix.m[0][0] = 1.0f / 640.0f;
  proj_matrix.m[1][1] = -1.0f / 360.0f;
  proj_matrix.m[2][3] = 1.0f;
}

// Set next_ring first and keep it below RING_COUNT, since it is the index written to.
void put_next_ring(float x, float y, float z) {
  rings[next_ring].x = x;
  rings[next_ring].y = y;
  rings[next_ring].z = z;
}

Color marker_color() {
  // 0.7 * 255 = 178.5, which rounds to 0xB3. The match holds only while shell_clock is 0, as
  // fresh_frame leaves it.
  return 0xB3FFD27Fu;
}  // alpha 0.7 at T = 0

// The marker's arrowhead: three vertices in its colour.
std::vector<Point2> arrow() {
  return vertices_in_color(frame_vertices(), marker_color());
}

struct MarkerCase {
  float sx, sy;
  bool label;
  float px, py;  // the arrow's base point on the border box
  // Unit direction in which the arrow points. This and the base point are unused when a label is
  // expected.
  float dx, dy;
};

// Two boxes are in play. The label shows while the ring lies within x 40 to 1240 and y 90 to 680,
// and the cases probe half a unit either side of each limit. The arrow's base sits on another box,
// x 60 to 1220 and y 70 to 650, which is centred on the canvas.
TEST_F(PresentationTest, RingMarkerLabelInsideTheBoxArrowOutside) {
  const MarkerCase cases[] = {
      {640, 360, true, 0, 0, 0, 0},           {40.5f, 360, true, 0, 0, 0, 0},
      {39.5f, 360, false, 60, 360, -1, 0},    {1239.5f, 360, true, 0, 0, 0, 0},
      {1240.5f, 360, false, 1220, 360, 1, 0}, {640, 90.5f, true, 0, 0, 0, 0},
      {640, 89.5f, false, 640, 70, 0, -1},    {640, 679.5f, true, 0, 0, 0, 0},
      {640, 680.5f, false, 640, 650, 0, 1},   {-300, 360, false, 60, 360, -1, 0},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ring at " << c.sx << "," << c.sy);
    fresh_frame();
    canvas_view();
    put_next_ring(c.sx - 640.0f, c.sy - 360.0f, 1.0f);
    draw_hud();
    const std::vector<Point2> tri = arrow();
    const std::vector<TextRun> runs = frame_texts();
    const TextRun* label = text_at(runs, c.sy - 20.0f, WARM);
    if (c.label) {
      EXPECT_TRUE(tri.empty());
      ASSERT_NE(nullptr, label);
      EXPECT_EQ('M', label->text.back());
      EXPECT_NEAR(c.sx, (label->x + label->right) * 0.5f, 1e-2f);
      continue;
    }
    EXPECT_EQ(nullptr, label);
    ASSERT_EQ(3u, tri.size());
    // The tip lies 30 ahead of the base point, and the two rear corners 14 behind it and 22 to
    // either side. For base (60, 360) pointing left that gives (30, 360), (74, 338) and (74, 382).
    EXPECT_NEAR(c.px + 30.0f * c.dx, tri[0].x, 1e-3f);  // tip
    EXPECT_NEAR(c.py + 30.0f * c.dy, tri[0].y, 1e-3f);
    EXPECT_NEAR(c.px - 14.0f * c.dx - 22.0f * c.dy, tri[1].x, 1e-3f);
    EXPECT_NEAR(c.py - 14.0f * c.dy + 22.0f * c.dx, tri[1].y, 1e-3f);
    EXPECT_NEAR(c.px - 14.0f * c.dx + 22.0f * c.dy, tri[2].x, 1e-3f);
    EXPECT_NEAR(c.py - 14.0f * c.dy - 22.0f * c.dx, tri[2].y, 1e-3f);
  }
}

TEST_F(PresentationTest, RingMarkerLabelShowsTheTruncatedDistance) {
  canvas_view();
  put_next_ring(0.0f, 0.0f, 1.0f);
  // The plane is 99.9 from the ring, so rounding to the nearest metre would read 100M. The ring
  // itself projects to (640, 360), and the label sits 20 above that.
  plane.pos = Vec3{0.0f, -99.9f, 1.0f};
  draw_hud();
  const std::vector<TextRun> texts = frame_texts();
  const TextRun* label = find_text(texts, "99M", WARM);
  ASSERT_NE(nullptr, label);
  EXPECT_NEAR(340.0f, label->y, 1e-3f);
  EXPECT_NEAR(0.6f, label->size, 1e-5f);
  EXPECT_NEAR(640.0f - 40.8f / 2.0f, label->x, 1e-3f);
}

TEST_F(PresentationTest, RingMarkerPointsAlongTheOffsetWhenOffTheBox) {
  canvas_view();
  put_next_ring(1000.0f - 640.0f, 700.0f - 360.0f, 1.0f);
  draw_hud();
  const std::vector<Point2> tri = arrow();
  ASSERT_EQ(3u, tri.size());
  // d = normalize(360, 340); the bottom edge of the box is reached first.
  const float len = std::sqrt(360.0f * 360.0f + 340.0f * 340.0f);
  // The bottom edge is 290 from the centre and the side edge 580. Since 290 / 340 is less than 580
  // / 360, the bottom comes first, at x = 640 + 360 * 290 / 340, about 947. The tip is 30 further
  // along d, near (968.9, 670.6).
  const float dx = 360.0f / len;
  const float dy = 340.0f / len;
  EXPECT_NEAR(640.0f + dx * 290.0f / dy + 30.0f * dx, tri[0].x, 1e-2f);
  EXPECT_NEAR(650.0f + 30.0f * dy, tri[0].y, 1e-2f);
}

struct BehindCase {
  Vec3 ring;
  float px, py;
};

// Dividing by a negative W would mirror the offset: a ring at x = -30, z = -100 gives +0.3 and
// would send the player right instead of left. Straight behind, the sideways offset is zero and
// gives no direction, so pointing down is the expected fallback.
TEST_F(PresentationTest, RingMarkerForARingBehindTheCamera) {
  // From the origin along +z: the ring is behind or beside the camera.
  const BehindCase cases[] = {
      {{-30, 0, -100}, 60, 360},   // behind on the left: turn left
      {{30, 0, -100}, 1220, 360},  // behind on the right
      {{0, 50, -100}, 640, 70},    // behind and above
      {{0, 0, -100}, 640, 650},    // straight behind: pointing down, to turn about
      {{-30, 0, 0}, 60, 360},      // level with the camera (W = 0)
      {{-30, 0, 0.05f}, 60, 360},  // just in front, but too close to project
  };
  for (const BehindCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "ring at " << c.ring.x << "," << c.ring.y << "," << c.ring.z);
    fresh_frame();
    camera.eye = Vec3{0, 0, 0};
    camera.target = Vec3{0, 0, 1};
    camera_matrices();
    put_next_ring(c.ring.x, c.ring.y, c.ring.z);
    draw_hud();
    const std::vector<Point2> tri = arrow();
    ASSERT_EQ(3u, tri.size());
    // Works back from the triangle to its base point. The rear corners average to a point 14
    // behind the base, so the tip is 44 from it. Dividing by 44 gives the direction, and stepping
    // back 30 from the tip gives the base.
    const float bx = (tri[1].x + tri[2].x) * 0.5f;  // P - 14 d
    const float by = (tri[1].y + tri[2].y) * 0.5f;
    const float dx = (tri[0].x - bx) / 44.0f;
    const float dy = (tri[0].y - by) / 44.0f;
    EXPECT_NEAR(c.px, tri[0].x - 30.0f * dx, 1e-2f);
    EXPECT_NEAR(c.py, tri[0].y - 30.0f * dy, 1e-2f);
  }
}

TEST_F(PresentationTest, NoMarkerAfterTheLastRing) {
  next_ring = 19;
  draw_hud();
  EXPECT_EQ(3u, arrow().size());  // ring 19 lies off to the right
  fresh_frame();
  // One past the last index means that all rings are flown, so there is no ring left to mark or
  // measure.
  next_ring = RING_COUNT;
  draw_hud();
  EXPECT_TRUE(arrow().empty());
  // Distance labels end in M, while the HUD's other texts do not, so the last letter is enough to
  // show that no label was drawn.
  for (const TextRun& r : frame_texts()) EXPECT_NE('M', r.text.back()) << r.text;
}

struct PanelCase {
  int state;
  float state_time;
  const char* title;  // null: no panel
  bool prompt;
};

// Both delays are strict: an end panel appears once state_time is above 0.7 and its prompt once it
// is above 1.2. The cases therefore sit on each limit and 0.01 past it.
TEST_F(PresentationTest, PanelsAndTheirDelays) {
  const PanelCase cases[] = {
      {STATE_FLYING, 5.0f, nullptr, false},
      {STATE_PAUSED, 0.0f, "PAUSED", false},  // at once: pausing keeps the state's time
      {STATE_CRASHED, 0.7f, nullptr, false},
      {STATE_CRASHED, 0.71f, "CRASHED!", false},
      {STATE_CRASHED, 1.2f, "CRASHED!", false},
      {STATE_CRASHED, 1.21f, "CRASHED!", true},
      {STATE_OUT_OF_TIME, 0.7f, nullptr, false},
      {STATE_OUT_OF_TIME, 0.71f, "OUT OF TIME", false},
      {STATE_OUT_OF_TIME, 1.21f, "OUT OF TIME", true},
      {STATE_WON, 0.7f, nullptr, false},
      {STATE_WON, 1.2f, "ALL RINGS FLOWN!", false},
      {STATE_WON, 1.21f, "ALL RINGS FLOWN!", true},
  };
  const char* const titles[] = {"PAUSED", "CRASHED!", "OUT OF TIME", "ALL RINGS FLOWN!"};
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " at " << c.state_time);
    fresh_frame();
    game_state = c.state;
    state_time = c.state_time;
    const std::vector<TextRun> runs = render_texts();
    for (const char* t : titles) {
      // Checking all four titles in every case also catches a wrong or second panel. The null test
      // must come first, because comparing a string with a null pointer is undefined.
      EXPECT_EQ(c.title != nullptr && std::string(t) == c.title, has_text(runs, t)) << t;
    }
    EXPECT_EQ(c.prompt, has_text(runs, "TAP OR PRESS ENTER TO FLY AGAIN"));
    EXPECT_EQ(c.state == STATE_PAUSED, has_text(runs, "TAP OR PRESS ENTER TO FLY ON"));
    // The HUD stays under every panel.
    EXPECT_TRUE(has_text(runs, "BOOST"));
  }
}

struct HeldTextsCase {
  const char* what;
  int state;
  float state_time;
  int panels;  // drawn besides the top bar and the boost meter
};

TEST_F(PresentationTest, EveryPanelHoldsItsTexts) {
  // Each screen with its longest texts: the prompts shown, times of ten
  // minutes and more, a best time on the title.
  const HeldTextsCase cases[] = {
      {"title", STATE_TITLE, 1.0f, 2},
      {"flying", STATE_FLYING, 1.0f, 0},
      {"paused", STATE_PAUSED, 1.0f, 1},
      {"crashed", STATE_CRASHED, 2.0f, 1},
      {"out of time", STATE_OUT_OF_TIME, 2.0f, 1},
      {"won", STATE_WON, 2.0f, 1},
  };
  for (const HeldTextsCase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_frame();
    game_state = c.state;
    state_time = c.state_time;
    // 19 gives the ring count two digits on both sides of the slash and leaves a ring to mark. The
    // won screen needs the full count.
    next_ring = c.state == STATE_WON ? RING_COUNT : 19;
    flight_time = 612.3f;
    best_time = 598.7f;
    time_left = 17.5f;
    game_render();
    const std::vector<Vertex> frame = frame_vertices();
    const std::vector<PanelBox> panels = decode_panels(frame);
    // The three extra panels include the boost meter's fill, which is there because fresh_frame
    // leaves the boost energy at 1. With an empty meter the count would be one lower.
    EXPECT_EQ((size_t)c.panels + (c.state == STATE_TITLE ? 0 : 3), panels.size());
    // The top bar leaves 20 before the ring count, the end panels 47 around
    // their prompt.
    expect_panels_hold_their_texts(frame, 16.0f);
  }
}

struct TimeCase {
  float seconds;
  const char* shown;
};

// Seconds are rounded to tenths before being split. 59.96 becomes 600 tenths and so 1:00.0, where
// taking the minutes first would show 0:60.0. In the same way 119.97 becomes 2:00.0 rather than
// 1:60.0.
TEST_F(PresentationTest, RoundTimesAreRoundedBeforeMinutesAreTaken) {
  const TimeCase cases[] = {
      {65.3f, "1:05.3"},   {0.0f, "0:00.0"},     {59.94f, "0:59.9"}, {59.96f, "1:00.0"},
      {119.97f, "2:00.0"}, {600.04f, "10:00.0"}, {9.04f, "0:09.0"},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s");
    fresh_frame();
    game_state = STATE_CRASHED;
    // Late enough for the panel, which needs more than 0.7, and too early for its prompt.
    state_time = 1.0f;
    next_ring = 3;
    flight_time = c.seconds;
    const std::vector<TextRun> runs = render_texts();
    const TextRun* line = text_at(runs, 340.0f, 0xFFFFFFFF);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(std::string("3 OF 20 RINGS IN ") + c.shown, line->text);
  }
}

TEST_F(PresentationTest, WinPanelLines) {
  game_state = STATE_WON;
  state_time = 2.0f;
  next_ring = RING_COUNT;
  // Chosen to round up into the next minute, so the win panel is held to the same rounding as the
  // crash panel.
  flight_time = 119.97f;
  best_time = 62.0f;
  time_left = 12.5f;
  const std::vector<TextRun> runs = render_texts();
  const TextRun* times = text_at(runs, 330.0f, 0xFFFFFFFF);
  ASSERT_NE(nullptr, times);
  EXPECT_EQ("TIME 2:00.0     BEST 1:02.0", times->text);
  const TextRun* spare = text_at(runs, 378.0f, 0xFFCFE6F5);
  ASSERT_NE(nullptr, spare);
  EXPECT_EQ("12.5 SECONDS TO SPARE", spare->text);
  const TextRun* title = find_text(runs, "ALL RINGS FLOWN!", WARM);
  ASSERT_NE(nullptr, title);
  EXPECT_NEAR(234.0f, title->y, 1e-3f);
  EXPECT_NEAR(2.2f, title->size, 1e-5f);
}

}  // namespace

namespace {

// The real world as game_init builds it, and the frame drawn over it.
TEST_F(PresentationTest, FramesOverTheBuiltWorld) {
  game_init();
  upload_world_meshes();
  game_state = STATE_TITLE;
  begin_frame();
  // Clears the calls made while building and uploading the world, so that the counts below cover
  // the rendered frame alone.
  headless_clear_log();
  game_render();
  int ring_draws = 0;
  for (const HeadlessCall& c : headless.calls) {
    // Adds 1 for a matching call and 0 otherwise. The mesh handle is read after
    // upload_world_meshes, so it is the one in use for this frame.
    ring_draws += c.kind == HCALL_DRAW_MESH && c.a == ring_mesh && c.b == 448;
  }
  EXPECT_EQ(RING_COUNT, ring_draws);
  EXPECT_EQ(0, headless_count(HCALL_DRAW_MESH_TRIANGLES));
  EXPECT_EQ(180 * 6, (int)world_draw(1).size());  // the clouds only
  EXPECT_TRUE(has_text(frame_texts(), "ORIVANE"));

  // A round about to start: ring 0 lies 70 ahead of the plane, in view.
  course_reset();
  game_state = STATE_FLYING;
  // The title frame's vertices and calls must go before the second render, or they would be
  // counted and decoded along with the new frame.
  batch_count = 0;
  headless_clear_log();
  game_render();
  EXPECT_EQ(1, headless_count(HCALL_DRAW_MESH_TRIANGLES));
  const std::vector<TextRun> runs = frame_texts();
  // With the ring in view the marker is its distance label, so the arrow must be absent below.
  EXPECT_NE(nullptr, find_text(runs, "70M", WARM));
  EXPECT_NE(nullptr, find_text(runs, "RINGS 0/20", 0xFFFFFFFF));
  EXPECT_NE(nullptr, find_text(runs, "28.0", 0xFFFFFFFF));
  EXPECT_TRUE(arrow().empty());
}

}  // namespace
