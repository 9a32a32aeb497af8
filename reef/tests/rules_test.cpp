// The rule book: states and their delays, Escape, pause, scoring with combo
// and time bonus, best score, level, glow and the spawn schedules.
#include <cmath>
#include <cstring>
#include <ostream>

#include "reef/tests/reef_fixture.h"
#include "shell/keys.h"

namespace {

// ---------------------------------------------------------------------------
// Start-up and the state machine.

TEST_F(ReefTest, GameInitOpensTheTitleWithSixteenFish) {
  EXPECT_EQ(game_state, STATE_TITLE);
  EXPECT_EQ(count_fish(), 16);
  EXPECT_EQ(music_callback, &reef_music);
  EXPECT_FLOAT_EQ(glow.load(), 0.3f);
  EXPECT_FLOAT_EQ(jelly_spawn_timer, 8.0f);
  // The six fish of the round reset start near their edge, or further out
  // when bigger than the new player.
  for (int i = 0; i < 6; i++) {
    const Fish& f = fish[i];
    if (f.size > 14.0f) {
      EXPECT_FLOAT_EQ(f.x, f.vx > 0.0f ? -300.0f : 1580.0f) << i;
    } else if (f.vx > 0.0f) {
      EXPECT_GE(f.x, -40.0f) << i;
      EXPECT_LT(f.x, 200.0f) << i;
    } else {
      EXPECT_GE(f.x, 1080.0f) << i;
      EXPECT_LT(f.x, 1320.0f) << i;
    }
  }
}

TEST_F(ReefTest, TitleKeepsTenFishSwimming) {
  memset(fish, 0, sizeof fish);
  for (int i = 0; i < 9; i++) put_fish(i, 300.0f + 20.0f * i, 300.0f, 10.0f);
  run_steps(1);
  EXPECT_EQ(count_fish(), 10);
  run_steps(1);
  EXPECT_EQ(count_fish(), 10);
}

struct StartCase {
  int state;       // the state the press is made in
  int wait_steps;  // steps run before the step with the press
  int key;         // virtual-key code, or 0 for a click
  int expected;    // state after the press
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << "state " << c.state << " after " << c.wait_steps << " steps, key " << c.key;
}

class StartDelay : public ReefTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartDelay, PressStartsARoundOnlyAfterTheDelay) {
  const StartCase& c = GetParam();
  if (c.state != STATE_TITLE) {
    empty_round();
    game_state = c.state;
  }
  run_steps(c.wait_steps);
  clear_voices();
  if (c.key) {
    press_key(c.key);
  } else {
    input.pointer_pressed = 1;
  }
  run_steps(1);
  EXPECT_EQ(game_state, c.expected);
  if (c.expected == STATE_PLAYING) {
    EXPECT_FLOAT_EQ(state_time, 0.0f);
    EXPECT_EQ(music_mood.load(), MOOD_NORMAL);
    EXPECT_EQ(voices_at(300.0f), 1);  // the round-start cue
    EXPECT_EQ(voices_at(600.0f), 1);
  } else {
    // A press that was too early does not count later.
    run_steps(120);
    EXPECT_EQ(game_state, c.expected);
  }
}

// 0.3 s on the title is 18 steps, 1.2 s on an end screen 72: a press in the
// 18th or 72nd step comes at exactly the delay, not after it.
INSTANTIATE_TEST_SUITE_P(Reef, StartDelay,
                         ::testing::Values(StartCase{STATE_TITLE, 16, VK_RETURN, STATE_TITLE},
                                           StartCase{STATE_TITLE, 17, VK_RETURN, STATE_TITLE},
                                           StartCase{STATE_WON, 71, VK_RETURN, STATE_WON},
                                           StartCase{STATE_SWALLOWED, 71, 0, STATE_SWALLOWED},
                                           StartCase{STATE_TITLE, 18, VK_RETURN, STATE_PLAYING},
                                           StartCase{STATE_TITLE, 18, VK_SPACE, STATE_PLAYING},
                                           StartCase{STATE_TITLE, 18, 0, STATE_PLAYING},
                                           StartCase{STATE_TITLE, 100, VK_ESCAPE, STATE_TITLE},
                                           StartCase{STATE_TITLE, 100, 'X', STATE_TITLE},
                                           StartCase{STATE_WON, 70, VK_RETURN, STATE_WON},
                                           StartCase{STATE_WON, 72, VK_RETURN, STATE_PLAYING},
                                           StartCase{STATE_WON, 200, VK_ESCAPE, STATE_WON},
                                           StartCase{STATE_SWALLOWED, 70, 0, STATE_SWALLOWED},
                                           StartCase{STATE_SWALLOWED, 72, 0, STATE_PLAYING},
                                           StartCase{STATE_SWALLOWED, 72, VK_SPACE, STATE_PLAYING},
                                           StartCase{STATE_SWALLOWED, 200, VK_ESCAPE,
                                                     STATE_SWALLOWED}));

TEST_F(RoundTest, EscapePausesAndEscapeOrAStartPressResumes) {
  const int resume_keys[] = {VK_ESCAPE, VK_RETURN, VK_SPACE, 0};
  for (int key : resume_keys) {
    game_state = STATE_PLAYING;
    state_time = 2.0f;
    press_key(VK_ESCAPE);
    run_steps(1);
    ASSERT_EQ(game_state, STATE_PAUSED);
    run_steps(5);
    EXPECT_EQ(game_state, STATE_PAUSED);
    if (key) {
      press_key(key);
    } else {
      input.pointer_pressed = 1;
    }
    run_steps(1);
    EXPECT_EQ(game_state, STATE_PLAYING) << key;
    // Neither pause nor resume restarts state_time.
    EXPECT_NEAR(state_time, 2.0f + 7.0f / 60.0f, 1e-4f) << key;
  }
}

TEST_F(RoundTest, PauseFreezesTheWorldWhileStateTimeRuns) {
  Fish& f = put_fish(3, 200.0f, 200.0f, 10.0f);
  f.vx = 80.0f;
  put_jelly(1, 900.0f, 500.0f, 30.0f);
  spawn_burst(100.0f, 100.0f, 10, 200.0f, 8.0f, 0xFFFFFFFFu, 5.0f);
  player.vx = 200.0f;
  combo = 2;
  combo_timer = 1.0f;
  fish_spawn_timer = 0.5f;
  jelly_spawn_timer = 3.0f;
  play_time = 12.0f;
  shake = 30.0f;

  press_key(VK_ESCAPE);
  run_steps(1);
  ASSERT_EQ(game_state, STATE_PAUSED);
  const Fish fish_before = fish[3];
  const Jelly jelly_before = jellies[1];
  const Particle particle_before = particles[0];
  const Player player_before = player;
  const Mote mote_before = motes[7];
  const Bubble bubble_before = bubbles[5];
  float time_before = state_time;

  run_steps(60);

  EXPECT_EQ(game_state, STATE_PAUSED);
  EXPECT_NEAR(state_time, time_before + 1.0f, 1e-4f);
  EXPECT_EQ(memcmp(&fish[3], &fish_before, sizeof(Fish)), 0);
  EXPECT_EQ(memcmp(&jellies[1], &jelly_before, sizeof(Jelly)), 0);
  EXPECT_EQ(memcmp(&particles[0], &particle_before, sizeof(Particle)), 0);
  EXPECT_EQ(memcmp(&player, &player_before, sizeof(Player)), 0);
  EXPECT_EQ(memcmp(&motes[7], &mote_before, sizeof(Mote)), 0);
  EXPECT_EQ(memcmp(&bubbles[5], &bubble_before, sizeof(Bubble)), 0);
  EXPECT_FLOAT_EQ(play_time, 12.0f);
  EXPECT_FLOAT_EQ(combo_timer, 1.0f);
  EXPECT_EQ(combo, 2);
  EXPECT_FLOAT_EQ(fish_spawn_timer, 0.5f);
  EXPECT_FLOAT_EQ(jelly_spawn_timer, 3.0f);
  // The shake still settles: it is not part of the frozen world.
  EXPECT_FLOAT_EQ(shake, 0.0f);
}

TEST_F(RoundTest, EndScreensKeepTheWorldMovingButSpawnNothing) {
  put_jelly(0, 640.0f, 600.0f, 30.0f);
  fish_spawn_timer = 0.0f;
  jelly_spawn_timer = 0.0f;
  level = 2;
  const int end_states[] = {STATE_WON, STATE_SWALLOWED};
  for (int s : end_states) {
    game_state = s;
    float y_before = jellies[0].y;
    run_steps(30);
    EXPECT_LT(jellies[0].y, y_before) << s;
    EXPECT_TRUE(jellies[0].active) << s;
    EXPECT_EQ(count_fish(), 0) << s;
    EXPECT_EQ(jellies[1].active, 0) << s;
  }
  // The next round clears them.
  run_steps(80);
  press_key(VK_RETURN);
  run_steps(1);
  EXPECT_EQ(game_state, STATE_PLAYING);
  EXPECT_EQ(jellies[0].active, 0);
}

TEST_F(RoundTest, WonScreenLightsTheReefAndSparkles) {
  game_state = STATE_WON;
  reef_light = 0.6f;
  run_steps(60);
  EXPECT_NEAR(reef_light, 1.0f, 1e-6f);
  // About 0.3 sparkles a step, each a single particle of life 0.9 to 1.8 s.
  int sparkles = live_particles();
  EXPECT_GT(sparkles, 8);
  EXPECT_LT(sparkles, 32);
  for (const Particle& p : particles) {
    if (p.life <= 0.0f) continue;
    EXPECT_GE(p.max_life, 0.9f);
    EXPECT_LT(p.max_life, 1.8f);
  }
}

// ---------------------------------------------------------------------------
// Scoring.

TEST_F(RoundTest, CombosMultiplyFishEatenWithinTheWindow) {
  struct Meal {
    int wait_steps;  // steps since the previous meal
    float size;
    int multiplier;
  };
  // 60 steps = 1.0 s, within 1.6 s; 102 steps = 1.7 s, too late.
  const Meal meals[] = {{0, 10.0f, 1}, {60, 11.3f, 2}, {60, 8.6f, 3}, {102, 9.0f, 1}};
  int expected_score = 0;
  int n = 0;
  for (const Meal& m : meals) {
    run_steps(m.wait_steps);
    put_fish(0, player.x, player.y, m.size);
    run_steps(1);
    ASSERT_EQ(fish[0].active, 0) << n;
    expected_score += m.multiplier * (int)(4.0f * m.size);
    EXPECT_EQ(combo, m.multiplier) << n;
    EXPECT_EQ(score, expected_score) << n;
    EXPECT_FLOAT_EQ(combo_timer, 1.6f) << n;
    n++;
  }
  EXPECT_EQ(fish_eaten, 4);
  run_steps(97);
  EXPECT_EQ(combo, 0);
}

TEST_F(RoundTest, ComboWindowIsNinetySixSteps) {
  // 1.6 s is 96 steps: a fish eaten 95 steps after the last one carries the
  // combo on, one eaten 96 steps after starts again; the combo itself ends
  // in the 96th step.
  struct Case {
    int steps_after;  // the second meal this many steps after the first
    int multiplier;
  };
  const Case cases[] = {{1, 2}, {95, 2}, {96, 1}, {97, 1}};
  for (const Case& c : cases) {
    empty_round();
    put_fish(0, player.x, player.y, 10.0f);
    run_steps(1);
    ASSERT_EQ(combo, 1);
    run_steps(c.steps_after - 1);
    put_fish(0, player.x, player.y, 10.0f);
    run_steps(1);
    EXPECT_EQ(combo, c.multiplier) << c.steps_after;
    EXPECT_EQ(score, 40 + c.multiplier * 40) << c.steps_after;
  }
  empty_round();
  put_fish(0, player.x, player.y, 10.0f);
  run_steps(1);
  run_steps(95);
  EXPECT_EQ(combo, 1);
  EXPECT_GT(combo_timer, 0.0f);
  run_steps(1);
  EXPECT_EQ(combo, 0);
  EXPECT_EQ(combo_timer, 0.0f);
}

TEST_F(RoundTest, PlayTimeCountsWholeSteps) {
  // Whole steps are whole seconds, and the clock stands while the round is
  // paused. A win in the 6000th step of play comes after 100 s exactly and
  // adds the bonus of 100 s, 1500 points.
  struct Mark {
    int steps;  // steps played so far
    float seconds;
  };
  const Mark marks[] = {{1, 1.0f / 60.0f}, {60, 1.0f}, {600, 10.0f}, {3600, 60.0f}};
  int played = 0;
  for (const Mark& m : marks) {
    run_steps(m.steps - played);
    played = m.steps;
    EXPECT_EQ(play_steps, m.steps);
    EXPECT_EQ(play_time, m.seconds) << m.steps;
  }
  press_key(VK_ESCAPE);
  run_steps(1);
  ASSERT_EQ(game_state, STATE_PAUSED);
  run_steps(30);
  press_key(VK_ESCAPE);
  run_steps(1);
  ASSERT_EQ(game_state, STATE_PLAYING);
  EXPECT_EQ(play_time, 60.0f);  // neither the pause nor the resuming step is played
  run_steps(5999 - 3600);
  player.size = 62.0f;
  run_steps(1);
  ASSERT_EQ(game_state, STATE_WON);
  EXPECT_EQ(play_time, 100.0f);
  EXPECT_EQ(score, 1500);
}

TEST_F(RoundTest, MotesGiveFivePointsAndGrowThePlayerInTurn) {
  motes[4].x = player.x + 3.0f;
  motes[4].y = player.y;
  motes[9].x = player.x - 3.0f;
  motes[9].y = player.y;
  run_steps(1);
  EXPECT_EQ(score, 10);
  EXPECT_FLOAT_EQ(
      player.size,
      std::sqrt(std::sqrt(14.0f * 14.0f + 5.0f) * std::sqrt(14.0f * 14.0f + 5.0f) + 5.0f));
  EXPECT_FLOAT_EQ(motes[4].y, 730.0f);
  EXPECT_FLOAT_EQ(motes[9].y, 730.0f);
  EXPECT_EQ(live_particles(), 8);
  EXPECT_EQ(voices_at(1300.0f), 2);
}

TEST_F(RoundTest, TimeBonusFallsFifteenPointsASecond) {
  struct Case {
    float play_time;
    int bonus;
  };
  const Case cases[] = {{0.0f, 3000}, {100.0f, 1500}, {199.0f, 15}, {200.0f, 0}, {350.0f, 0}};
  for (const Case& c : cases) {
    game_state = STATE_PLAYING;
    score = 700;
    play_time = c.play_time;
    win_round();
    EXPECT_EQ(score, 700 + c.bonus) << c.play_time;
    EXPECT_EQ(game_state, STATE_WON);
    EXPECT_EQ(music_mood.load(), MOOD_WON);
  }
}

TEST_F(RoundTest, WinningEndsTheStepBeforeTheSpawners) {
  player.size = 62.0f;
  fish_spawn_timer = 0.0f;
  jelly_spawn_timer = 0.0f;
  level = 4;
  run_steps(1);
  EXPECT_EQ(game_state, STATE_WON);
  EXPECT_FLOAT_EQ(state_time, 0.0f);
  EXPECT_FLOAT_EQ(glow.load(), 1.0f);
  EXPECT_EQ(count_fish(), 0);
  EXPECT_EQ(jellies[0].active, 0);
  EXPECT_FLOAT_EQ(fish_spawn_timer, 0.0f);
  EXPECT_EQ(voices_at(note_frequency(88)), 1);  // the fanfare's last note
  EXPECT_EQ(live_particles(), 160);
  EXPECT_EQ(best_score, score);
}

TEST_F(RoundTest, SwallowingEndsTheStepAtOnce) {
  put_fish(0, player.x + 5.0f, player.y, 30.0f);  // swallows the player
  put_fish(1, player.x - 2.0f, player.y, 8.0f);   // would be eaten
  put_jelly(0, player.x, player.y, 30.0f);        // would sting
  player.size = 24.0f;                            // would reach level 1
  fish_spawn_timer = 0.25f;
  score = 321;
  run_steps(1);
  EXPECT_EQ(game_state, STATE_SWALLOWED);
  EXPECT_EQ(music_mood.load(), MOOD_SWALLOWED);
  EXPECT_FLOAT_EQ(shake, 14.0f);
  EXPECT_TRUE(fish[1].active);
  EXPECT_FLOAT_EQ(player.hurt_time, 0.0f);
  EXPECT_FLOAT_EQ(player.size, 24.0f);
  EXPECT_EQ(level, 0);
  EXPECT_FLOAT_EQ(glow.load(), 0.3f);
  EXPECT_FLOAT_EQ(fish_spawn_timer, 0.25f);
  EXPECT_EQ(live_particles(), 90);
  EXPECT_EQ(voices_at(1800.0f), 1);
  EXPECT_EQ(best_score, 321);
}

TEST_F(RoundTest, BestScoreSurvivesRounds) {
  const int round_scores[] = {500, 200, 900, 0};
  const int best_after[] = {500, 500, 900, 900};
  for (int r = 0; r < 4; r++) {
    ASSERT_EQ(game_state, STATE_PLAYING);
    EXPECT_EQ(score, 0);
    score = round_scores[r];
    put_fish(0, player.x, player.y, 40.0f);
    run_steps(1);
    ASSERT_EQ(game_state, STATE_SWALLOWED);
    EXPECT_EQ(best_score, best_after[r]) << r;
    run_steps(73);
    press_key(VK_RETURN);
    run_steps(1);
    for (Mote& m : motes) m.x = -5000.0f;  // the new round must not snack
    fish_spawn_timer = 1e9f;
    memset(fish, 0, sizeof fish);
  }
}

// ---------------------------------------------------------------------------
// Level and glow.

TEST_F(RoundTest, LevelRisesAtItsThresholdsWithOneCue) {
  struct Case {
    float size;
    int level_before;
    int level_after;
    int cues;
  };
  const Case cases[] =
      {
          {23.59f, 0, 0, 0}, {23.61f, 0, 1, 1}, {33.19f, 1, 1, 0}, {33.21f, 1, 2, 1},
          {42.79f, 2, 2, 0}, {42.81f, 2, 3, 1}, {52.39f, 3, 3, 0}, {52.41f, 3, 4, 1},
          {33.21f, 0, 2, 1},  // two thresholds in one step: one cue
          {61.9f, 4, 4, 0},   // the cap
          {20.0f, 2, 2, 0},   // a smaller fish never lowers the level
      };
  for (const Case& c : cases) {
    empty_round();
    player.size = c.size;
    level = c.level_before;
    run_steps(1);
    EXPECT_EQ(level, c.level_after) << c.size;
    EXPECT_EQ(voices_at(note_frequency(72)), c.cues) << c.size;
    EXPECT_EQ(live_particles(), 40 * c.cues) << c.size;
  }
}

TEST_F(RoundTest, GlowFollowsTheSizeAndLightsAtMostSixtyPercent) {
  const float sizes[] = {14.0f, 26.0f, 38.0f, 61.9f};
  for (float s : sizes) {
    empty_round();
    player.size = s;
    level = 4;
    run_steps(600);
    EXPECT_FLOAT_EQ(glow.load(), (s - 14.0f) / 48.0f) << s;
    EXPECT_NEAR(reef_light, 0.6f * (s - 14.0f) / 48.0f, 1e-4f) << s;
  }
}

TEST_F(RoundTest, ShakeDecaysFortyUnitsASecond) {
  shake = 14.0f;
  run_steps(20);  // 0.333 s
  EXPECT_NEAR(shake, 14.0f - 40.0f * 20.0f / 60.0f, 1e-4f);
  run_steps(2);
  EXPECT_FLOAT_EQ(shake, 0.0f);
}

// ---------------------------------------------------------------------------
// Spawners.

TEST_F(RoundTest, FishSpawnerKeepsTheCapByLevel) {
  struct Case {
    int level;
    int active;
    bool spawns;
  };
  const Case cases[] = {{0, 7, true},   {0, 8, true},  {0, 9, false}, {1, 10, true},
                        {1, 11, false}, {4, 16, true}, {4, 17, false}};
  for (const Case& c : cases) {
    empty_round();
    player.size = 14.0f + 9.6f * (float)c.level + 0.5f;
    level = c.level;
    for (int i = 0; i < c.active; i++) {
      put_fish(i, 60.0f + 48.0f * (float)i, 100.0f, player.size);  // neutral, far off
    }
    fish_spawn_timer = 0.01f;
    run_steps(1);
    EXPECT_EQ(count_fish(), c.active + (c.spawns ? 1 : 0)) << c.level << " " << c.active;
    if (c.spawns) {
      EXPECT_GE(fish_spawn_timer, 0.4f);
      EXPECT_LT(fish_spawn_timer, 1.1f);
    } else {
      // The timer keeps running below zero and a fish comes in the first
      // step after the count drops.
      EXPECT_LT(fish_spawn_timer, 0.0f);
      run_steps(10);
      EXPECT_EQ(count_fish(), c.active);
      fish[0].active = 0;
      run_steps(1);
      EXPECT_EQ(count_fish(), c.active);
      EXPECT_GE(fish_spawn_timer, 0.4f);
    }
  }
}

TEST_F(RoundTest, SpawnTimersRunOutInTheirWholeStep) {
  // A countdown of a whole number of steps runs out in its last step, not
  // one later on a float residue (1 s less 60 steps leaves 2.4e-7).
  struct Case {
    const char* name;
    bool jelly;
    int level;
    float seconds;
    int steps;
  };
  const Case cases[] = {
      {"fish, the shortest wait", false, 0, 0.4f, 24},
      {"fish after a second", false, 0, 1.0f, 60},
      {"the first jelly", true, 1, FIRST_JELLY_DELAY, 480},
      {"jelly, the shortest wait at level 3", true, 3, 4.0f, 240},
      {"jelly, the shortest wait at level 4", true, 4, 3.0f, 180},
  };
  for (const Case& c : cases) {
    empty_round();
    level = c.level;
    player.size = 14.0f + 9.6f * (float)c.level + 0.5f;
    if (c.jelly) {
      jelly_spawn_timer = c.seconds;
    } else {
      fish_spawn_timer = c.seconds;
    }
    run_steps(c.steps - 1);
    EXPECT_EQ(c.jelly ? (int)jellies[0].active : count_fish(), 0) << c.name;
    run_steps(1);
    EXPECT_EQ(c.jelly ? (int)jellies[0].active : count_fish(), 1) << c.name;
  }
}

TEST_F(RoundTest, FirstJellyComesOnceLevelOneIsReachedAfterEightSeconds) {
  jelly_spawn_timer = FIRST_JELLY_DELAY;
  run_steps(60 * 9);  // nine seconds at level 0: the countdown runs, nothing spawns
  EXPECT_EQ(jellies[0].active, 0);
  EXPECT_LT(jelly_spawn_timer, 0.0f);
  player.size = 24.0f;
  run_steps(1);
  EXPECT_EQ(level, 1);
  EXPECT_TRUE(jellies[0].active);
  EXPECT_GE(jelly_spawn_timer, 6.0f);
  EXPECT_LT(jelly_spawn_timer, 11.0f);
}

TEST_F(RoundTest, EarlyLevelOneWaitsForTheEightSeconds) {
  jelly_spawn_timer = FIRST_JELLY_DELAY;
  player.size = 24.0f;
  run_steps(60);
  EXPECT_EQ(level, 1);
  run_steps(60 * 8 - 62);  // 478 steps in all
  EXPECT_EQ(jellies[0].active, 0);
  run_steps(4);
  EXPECT_TRUE(jellies[0].active);
}

TEST_F(RoundTest, FullJellySlotsReArmTheTimer) {
  for (int i = 0; i < JELLY_CAPACITY; i++) put_jelly(i, 150.0f + 300.0f * i, 700.0f, 30.0f);
  player.size = 24.0f;
  level = 1;
  jelly_spawn_timer = 0.001f;
  run_steps(1);
  EXPECT_GE(jelly_spawn_timer, 6.0f);
  float armed = jelly_spawn_timer;
  jellies[2].active = 0;  // a slot frees, but the next jelly waits for the timer
  run_steps(60);
  EXPECT_EQ(jellies[2].active, 0);
  EXPECT_NEAR(jelly_spawn_timer, armed - 1.0f, 1e-3f);
  run_steps((int)(jelly_spawn_timer * 60.0f) + 2);
  EXPECT_TRUE(jellies[2].active);
}

}  // namespace
