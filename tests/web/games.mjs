// The games of a build, as halvok_add_game registered them: its games.txt
// (cmake/halvok_game.cmake), one line per game,
//   NAME|PROGRAM|CAPTURES|PLAY_TEST|SCENES|STATE|PRODUCT
// read into {name, program, captures, playTest, scenes, state, product};
// `state` is empty for a game whose page exports no state.
import fs from 'node:fs';

export function readGames(file) {
  const games = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const f = line.split('|');
    if (f.length < 7) throw new Error(`${file}: a line with ${f.length} fields, not 7: ${line}`);
    games.push({name: f[0], program: f[1], captures: f[2], playTest: f[3],
                scenes: f[4] === '' ? [] : f[4].split(' '), state: f[5], product: f[6]});
  }
  if (games.length === 0) throw new Error(`${file}: no game`);
  return games;
}
