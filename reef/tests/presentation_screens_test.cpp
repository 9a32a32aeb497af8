// The text and panel layer: the HUD's score and meters, the combo counter,
// the three panels and their delays, and the title screen's texts.
#include <cmath>
#include <string>

#include "reef/tests/presentation_fixture.h"

namespace {

const Color TEXT_BRIGHT = 0xFFE8FBFFu;
const Color TEXT_SOFT = 0xFFBFEFFFu;
const Color TEXT_HINT = 0xFF9FCFDFu;
const Color WARM_WHITE = 0xFFFFF2B0u;

const TextRun* find_run(const std::vector<TextRun>& texts, const std::string& text, Color color) {
  for (const TextRun& t : texts) {
    if (t.text == text && t.color == color) return &t;
  }
  return nullptr;
}

// The text is drawn at its place in its colour, over a black shadow offset
// by 1.5 + size with 0.6 of its alpha.
void expect_text(const std::vector<TextRun>& texts, const std::string& text, float x, float top,
                 float size, Color color, int align) {
  SCOPED_TRACE(text);
  const TextRun* t = find_run(texts, text, color);
  ASSERT_NE(t, nullptr);
  const float anchor =
      align == ALIGN_LEFT ? t->left : (align == ALIGN_RIGHT ? t->right : t->centre());
  EXPECT_NEAR(anchor, x, 1e-3f);
  EXPECT_NEAR(t->top, top, 1e-3f);
  EXPECT_NEAR(t->size, size, 1e-5f);
  const Color shadow = (uint32_t)(int)(0.6f * (float)alpha_of(color) + 0.5f) << 24;
  const TextRun* s = find_run(texts, text, shadow);
  ASSERT_NE(s, nullptr);
  EXPECT_NEAR(s->left - t->left, 1.5f + size, 1e-3f);
  EXPECT_NEAR(s->top - t->top, 1.5f + size, 1e-3f);
  EXPECT_LT(s->first, t->first);
}

class ScreensTest : public PresentationTest {
 protected:
  std::vector<DrawnVertex> hud() {
    draw_hud();
    EXPECT_EQ(current_blend, BLEND_ALPHA);
    return take_frame();
  }
};

TEST_F(ScreensTest, HudShowsScoreAndLabels) {
  score = 1234;
  const std::vector<DrawnVertex> f = hud();
  const std::vector<TextRun> texts = find_texts(f);
  const std::vector<PanelRect> panels = find_panels(f);
  const PanelRect* back = find_panel(panels, 16, 12, 1248, 50);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->color, 0x55001020u);
  EXPECT_EQ(back->first, 0);
  expect_text(texts, "SCORE 1234", 36, 23, 1.0f, TEXT_BRIGHT, ALIGN_LEFT);
  expect_text(texts, "GLOW", 390, 25, 0.8f, TEXT_SOFT, ALIGN_RIGHT);
  expect_text(texts, "DASH", 1070, 25, 0.8f, WARM_WHITE, ALIGN_RIGHT);
  EXPECT_NE(find_panel(panels, 410, 24, 460, 26), nullptr);
  EXPECT_NE(find_panel(panels, 1084, 24, 160, 26), nullptr);
}

struct GlowCase {
  float size;
  float fill;  // width; 0 = no fill
  Color color;
};

TEST_F(ScreensTest, GlowMeterFillsAboveOnePercentAndAlwaysHasTicks) {
  // Sizes either side of g = 0.01: the largest with g <= 0.01 and the next.
  const float edge = 14.48f;
  ASSERT_LE(growth_fraction(edge), 0.01f);
  const float above = std::nextafter(edge, 100.0f);
  ASSERT_GT(growth_fraction(above), 0.01f);
  const GlowCase cases[] = {
      {14.0f, 0, 0},
      {edge, 0, 0},
      {above, 454.0f * growth_fraction(above),
       mix_color(0xFF7FE8FFu, WARM_WHITE, growth_fraction(above))},
      {38.0f, 227.0f, mix_color(0xFF7FE8FFu, WARM_WHITE, 0.5f)},
      {62.0f, 454.0f, WARM_WHITE},
      {90.0f, 454.0f, WARM_WHITE},
  };
  for (const GlowCase& c : cases) {
    SCOPED_TRACE(c.size);
    player.size = c.size;
    const std::vector<DrawnVertex> f = hud();
    const std::vector<PanelRect> panels = find_panels(f);
    const PanelRect* fill = nullptr;
    for (const PanelRect& p : panels) {
      if (p.x == 413.0f && p.y == 27.0f) fill = &p;
    }
    if (c.fill == 0) {
      EXPECT_EQ(fill, nullptr);
    } else {
      ASSERT_NE(fill, nullptr);
      EXPECT_NEAR(fill->w, c.fill, 1e-3f);
      EXPECT_FLOAT_EQ(fill->h, 20.0f);
      EXPECT_EQ(fill->color, c.color);
    }
    // Four plain tick marks at the fifths of the back, over the fill.
    std::vector<float> ticks;
    for (int i = 0; i < (int)f.size(); i += 6) {
      if (f[i].v.color == 0x60FFFFFFu) {
        const Quad q = quad_at(f, i);
        EXPECT_FLOAT_EQ(q.u0, SOLID_UV);
        EXPECT_FLOAT_EQ(q.x1 - q.x0, 2.0f);
        EXPECT_FLOAT_EQ(q.y0, 26.0f);
        EXPECT_FLOAT_EQ(q.y1, 48.0f);
        if (fill != nullptr) {
          EXPECT_GT(i, fill->first);
        }
        ticks.push_back(q.x0);
      }
    }
    EXPECT_EQ(ticks, (std::vector<float>{502.0f, 594.0f, 686.0f, 778.0f}));
  }
}

struct DashCase {
  float cooldown;
  Color label;
  float fill;  // 0 = no fill
  Color color;
};

TEST_F(ScreensTest, DashMeterShowsReadyOrRecharging) {
  const DashCase cases[] = {
      {0.0f, WARM_WHITE, 154.0f, WARM_WHITE},
      {-0.1f, WARM_WHITE, 154.0f, WARM_WHITE},
      {0.65f, 0xFF7F9FAFu, 77.0f, 0xFF5F7F8Fu},
      {1.28f, 0xFF7F9FAFu, 154.0f * (1.0f - 1.28f / 1.3f), 0xFF5F7F8Fu},
      {1.287f, 0xFF7F9FAFu, 0, 0},  // narrower than 1 % of the bar
      {1.3f, 0xFF7F9FAFu, 0, 0},
  };
  for (const DashCase& c : cases) {
    SCOPED_TRACE(c.cooldown);
    player.dash_cooldown = c.cooldown;
    const std::vector<DrawnVertex> f = hud();
    EXPECT_NE(find_run(find_texts(f), "DASH", c.label), nullptr);
    const std::vector<PanelRect> panels = find_panels(f);
    const PanelRect* fill = nullptr;
    for (const PanelRect& p : panels) {
      if (p.x == 1087.0f && p.y == 27.0f) fill = &p;
    }
    if (c.fill == 0) {
      EXPECT_EQ(fill, nullptr);
    } else {
      ASSERT_NE(fill, nullptr);
      EXPECT_NEAR(fill->w, c.fill, 1e-3f);
      EXPECT_EQ(fill->color, c.color);
    }
  }
}

struct ComboCase {
  int32_t combo;
  float timer;
  bool shown;
  uint32_t alpha;
};

TEST_F(ScreensTest, ComboFloatsAboveTheFishAndFades) {
  const ComboCase cases[] = {
      {1, 1.0f, false, 0},  {0, 1.0f, false, 0},  {2, 0.0f, false, 0},  {3, -0.1f, false, 0},
      {2, 0.5f, true, 128}, {5, 1.6f, true, 255}, {12, 0.02f, true, 5},
  };
  player.x = 500.0f;
  player.y = 400.0f;
  player.size = 30.0f;
  shake_offset_x = 4.0f;  // the combo text ignores the shake
  shake_offset_y = -3.0f;
  for (const ComboCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.combo << " " << c.timer);
    combo = c.combo;
    combo_timer = c.timer;
    const std::vector<TextRun> texts = find_texts(hud());
    const std::string text = "COMBO X" + std::to_string(c.combo);
    const Color color = (c.alpha << 24) | 0x00FFF2B0u;
    if (!c.shown) {
      for (const TextRun& t : texts) EXPECT_NE(t.text.rfind("COMBO", 0), 0u) << t.text;
      continue;
    }
    expect_text(texts, text, 500.0f, 400.0f - 2.2f * 30.0f - 30.0f, 0.8f, color, ALIGN_CENTER);
  }
}

struct PanelCase {
  int state;
  float state_time;
  bool panel;
  const char* prompt;  // null: no prompt expected
};

TEST_F(ScreensTest, PanelsAndPromptsWaitForTheirMoment) {
  const PanelCase cases[] = {
      {STATE_PAUSED, 0.0f, true, "TAP OR PRESS ENTER TO GO ON"},
      {STATE_SWALLOWED, 0.6f, false, nullptr},
      {STATE_SWALLOWED, 0.61f, true, nullptr},
      {STATE_SWALLOWED, 1.2f, true, nullptr},
      {STATE_SWALLOWED, 1.21f, true, "TAP OR PRESS ENTER TO TRY AGAIN"},
      {STATE_WON, 0.8f, false, nullptr},
      {STATE_WON, 0.81f, true, nullptr},
      {STATE_WON, 1.2f, true, nullptr},
      {STATE_WON, 1.21f, true, "TAP OR PRESS ENTER TO SWIM AGAIN"},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " at " << c.state_time);
    game_state = c.state;
    state_time = c.state_time;
    draw_state_panel();
    const std::vector<DrawnVertex> f = take_frame();
    const std::vector<TextRun> texts = find_texts(f);
    EXPECT_EQ(find_panels(f).size(), c.panel ? 1u : 0u);
    if (!c.panel) {
      EXPECT_TRUE(f.empty());
    }
    int prompts = 0;
    for (const TextRun& t : texts)
      prompts += t.text.rfind("TAP OR PRESS", 0) == 0 && t.color != 0 && (t.color & 0xFFFFFFu) != 0;
    EXPECT_EQ(prompts, c.prompt != nullptr ? 1 : 0);
    if (c.prompt != nullptr) {
      EXPECT_NE(find_text(texts, c.prompt), nullptr);
    }
  }
}

TEST_F(ScreensTest, PausePanel) {
  game_state = STATE_PAUSED;
  draw_state_panel();
  const std::vector<DrawnVertex> f = take_frame();
  const std::vector<TextRun> texts = find_texts(f);
  const std::vector<PanelRect> panels = find_panels(f);
  const PanelRect* p = find_panel(panels, 280, 250, 720, 200);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->color, 0x99000A18u);
  expect_text(texts, "PAUSED", 640, 290, 2.0f, TEXT_BRIGHT, ALIGN_CENTER);
  expect_text(texts, "TAP OR PRESS ENTER TO GO ON", 640, 380, 0.8f, TEXT_SOFT, ALIGN_CENTER);
}

TEST_F(ScreensTest, SwallowedPanelTellsTheRound) {
  game_state = STATE_SWALLOWED;
  state_time = 2.0f;
  shell_clock = 3.1415927f / 8.0f;  // the prompt at full alpha
  score = 120;
  best_score = 0;
  fish_eaten = 3;
  struct Case {
    float size;
    const char* line;
  };
  const Case cases[] = {{38.0f, "YOU ATE 3 FISH AND REACHED 50% GLOW"},
                        {61.95f, "YOU ATE 3 FISH AND REACHED 99% GLOW"},
                        {14.0f, "YOU ATE 3 FISH AND REACHED 0% GLOW"}};
  for (const Case& c : cases) {
    player.size = c.size;
    draw_state_panel();
    const std::vector<DrawnVertex> f = take_frame();
    const std::vector<TextRun> texts = find_texts(f);
    const std::vector<PanelRect> panels = find_panels(f);
    ASSERT_NE(find_panel(panels, 280, 200, 720, 300), nullptr);
    expect_text(texts, "SWALLOWED!", 640, 236, 2.2f, 0xFFFF9FB0u, ALIGN_CENTER);
    expect_text(texts, "SCORE 120     BEST 0", 640, 330, 1.0f, TEXT_BRIGHT, ALIGN_CENTER);
    expect_text(texts, c.line, 640, 378, 0.7f, TEXT_SOFT, ALIGN_CENTER);
    expect_text(texts, "TAP OR PRESS ENTER TO TRY AGAIN", 640, 440, 0.9f, WARM_WHITE, ALIGN_CENTER);
  }
}

struct HeldTextsCase {
  const char* what;
  int state;
  int panels;  // besides the HUD's bar, meters and fills
};

TEST_F(ScreensTest, EveryPanelHoldsItsTexts) {
  // Each screen with its longest texts: six-figure scores, a long round, the
  // prompts shown, full glow.
  const HeldTextsCase cases[] = {
      {"title", STATE_TITLE, 0},         {"playing", STATE_PLAYING, 0}, {"paused", STATE_PAUSED, 1},
      {"swallowed", STATE_SWALLOWED, 1}, {"won", STATE_WON, 1},
  };
  for (const HeldTextsCase& c : cases) {
    SCOPED_TRACE(c.what);
    quiet_reef();
    game_state = c.state;
    state_time = 2.0f;
    score = 987654;
    best_score = 999999;
    fish_eaten = 188;
    play_time = 3599.0f;
    player.size = 62.0f;
    const std::vector<DrawnVertex> f = render_frame();
    const std::vector<PanelRect> panels = find_panels(f);
    // The HUD: its bar, the two meters' backs and their fills.
    EXPECT_EQ(panels.size(), (size_t)c.panels + (c.state == STATE_TITLE ? 0 : 5));
    for (const TextRun& t : find_texts(f)) {
      const float bottom = t.top + 28.0f * t.size;
      for (const PanelRect& p : panels) {
        if (!(t.left < p.x + p.w && t.right > p.x && t.top < p.y + p.h && bottom > p.y)) continue;
        SCOPED_TRACE(testing::Message()
                     << "\"" << t.text << "\" from " << t.left << " to " << t.right
                     << " over the panel from " << p.x << " to " << p.x + p.w);
        // Inside, with at least 16 to spare on either side: the HUD bar
        // leaves 20 before the score, the swallowed panel 27 around its
        // prompt.
        EXPECT_GE(t.left, p.x + 16.0f);
        EXPECT_LE(t.right, p.x + p.w - 16.0f);
        EXPECT_GE(t.top, p.y);
        EXPECT_LE(bottom, p.y + p.h);
      }
    }
  }
}

TEST_F(ScreensTest, WinPanelShowsTheTimeInMinutesAndSeconds) {
  game_state = STATE_WON;
  state_time = 1.0f;
  score = 4210;
  best_score = 5000;
  fish_eaten = 7;
  struct Case {
    float play_time;
    const char* line;
  };
  const Case cases[] = {{125.9f, "7 FISH IN 2:05"},
                        {59.99f, "7 FISH IN 0:59"},
                        {0.0f, "7 FISH IN 0:00"},
                        {600.5f, "7 FISH IN 10:00"}};
  for (const Case& c : cases) {
    play_time = c.play_time;
    draw_state_panel();
    const std::vector<DrawnVertex> f = take_frame();
    const std::vector<TextRun> texts = find_texts(f);
    const std::vector<PanelRect> panels = find_panels(f);
    const PanelRect* p = find_panel(panels, 195, 190, 890, 320);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->color, 0x99000A18u);
    expect_text(texts, "THE REEF IS LIT!", 640, 226, 2.2f, WARM_WHITE, ALIGN_CENTER);
    expect_text(texts, "SCORE 4210     BEST 5000", 640, 320, 1.0f, TEXT_BRIGHT, ALIGN_CENTER);
    expect_text(texts, c.line, 640, 368, 0.8f, TEXT_SOFT, ALIGN_CENTER);
  }
}

TEST_F(ScreensTest, TitleScreenTexts) {
  game_state = STATE_TITLE;
  for (int32_t best : {0, 5, 123456}) {
    SCOPED_TRACE(best);
    best_score = best;
    shell_clock = 0.0f;
    draw_title_screen();
    EXPECT_EQ(current_blend, BLEND_ALPHA);
    const std::vector<DrawnVertex> f = take_frame();
    const std::vector<TextRun> texts = find_texts(f);

    const Quad glow = quad_at(f, 0);
    EXPECT_EQ(glow.color, 0x2E7FE8FFu);
    EXPECT_EQ(glow.blend, BLEND_ADDITIVE);
    EXPECT_NEAR(glow.cx, 640.0f, 1e-3f);
    EXPECT_NEAR(glow.cy, 230.0f, 1e-3f);
    EXPECT_NEAR(glow.x1 - glow.x0, 840.0f, 1e-3f);

    // The title: three glow copies, a shadow, the title, in that order.
    const float centres[5] = {637.0f, 640.0f, 643.0f, 645.5f, 640.0f};
    const float tops[5] = {183.0f, 183.0f, 183.0f, 185.5f, 180.0f};
    const Color colors[5] = {0x407FE8FFu, 0x407FE8FFu, 0x407FE8FFu, 0x80000000u, TEXT_BRIGHT};
    ASSERT_GE(texts.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(texts[i].text, "MARIVELL");
      EXPECT_NEAR(texts[i].centre(), centres[i], 1e-3f) << i;
      EXPECT_NEAR(texts[i].top, tops[i], 1e-3f) << i;
      EXPECT_FLOAT_EQ(texts[i].size, 4.0f);
      EXPECT_EQ(texts[i].color, colors[i]) << i;
    }
    expect_text(texts, "GROW UNTIL YOUR LIGHT FILLS THE REEF", 640, 312, 0.9f, TEXT_SOFT,
                ALIGN_CENTER);
    expect_text(texts, "TAP OR PRESS ENTER TO SWIM", 640, 540, 1.1f, 0x99FFF2B0u, ALIGN_CENTER);
    expect_text(texts, "STICK OR ARROWS: SWIM    DASH: SPACE    HOLD A FINGER TO STEER", 640, 600,
                0.7f, TEXT_HINT, ALIGN_CENTER);
    expect_text(texts, "EAT SMALLER GLOWS  -  FLEE BIGGER ONES  -  MIND THE JELLIES", 640, 636,
                0.7f, TEXT_HINT, ALIGN_CENTER);
    const std::string best_text = "BEST " + std::to_string(best);
    if (best >= 1) {
      expect_text(texts, best_text, 1250, 680, 0.7f, TEXT_HINT, ALIGN_RIGHT);
    } else {
      for (const TextRun& t : texts) EXPECT_NE(t.text.rfind("BEST", 0), 0u);
    }
  }
}

TEST_F(ScreensTest, PromptsBreathe) {
  struct Case {
    float t;
    Color color;
  };
  const float pi = 3.1415927f;
  const Case cases[] = {
      {0.0f, 0x99FFF2B0u}, {pi / 8.0f, 0xFFFFF2B0u}, {3.0f * pi / 8.0f, 0x33FFF2B0u}};
  for (const Case& c : cases) {
    shell_clock = c.t;
    EXPECT_EQ(prompt_color(), c.color) << c.t;
  }
}

}  // namespace
