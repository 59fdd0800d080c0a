// The computer players of card-table: how long one decision takes, by how many seats are still in the
// hand (each decision samples the hand's chances against them), over whole seeded tables of six.
// Target: every decision well under 50 ms, as they run on the game's main thread. Wall-clock maxima on
// a busy machine include time the process was not running, so the CPU time of the slowest is shown too.
import { it } from 'vitest';
import { createRandom } from '../../games/kit/random.js';
import { contenders, nextButton } from '../../games/card-table/betting.js';
import { advance, DECK, dealHand, playAction, waitingToAdvance } from '../../games/card-table/hand.js';
import { chooseAction, STYLES } from '../../games/card-table/players.js';
import { percentile } from './stats';

const TABLES = 12;

it('card-table computer players', () => {
  const random = createRandom(1);
  const styles = [STYLES.steady, STYLES.bold, STYLES.steady, STYLES.bold, STYLES.steady, STYLES.bold];
  const byLive = new Map<number, number[]>();
  const cpuByLive = new Map<number, number[]>();
  let hands = 0;
  for (let table = 0; table < TABLES; table++) {
    let stacks = styles.map(() => 1000);
    let button = 0;
    for (let n = 0; n < 500 && stacks.filter((s) => s > 0).length > 1; n++, hands++) {
      const blind = 10 * 2 ** Math.floor(n / 20);
      let hand = dealHand({ stacks, button, smallBlind: blind, bigBlind: blind * 2, deck: random.shuffle([...DECK]) });
      while (!hand.result) {
        if (waitingToAdvance(hand)) {
          hand = advance(hand);
          continue;
        }
        const seat = hand.betting.toAct;
        const start = performance.now();
        const cpu = process.cpuUsage();
        const action = chooseAction(hand.betting, hand.holes[seat], hand.board, styles[seat], random);
        const used = process.cpuUsage(cpu);
        const ms = performance.now() - start;
        const live = contenders(hand.betting).length;
        byLive.set(live, [...(byLive.get(live) ?? []), ms]);
        cpuByLive.set(live, [...(cpuByLive.get(live) ?? []), (used.user + used.system) / 1000]);
        hand = playAction(hand, action);
      }
      stacks = hand.result.stacks;
      button = nextButton(stacks, button);
    }
  }
  console.log(`\n== card-table decisions over ${TABLES} tables of six (${hands} hands); target: max well under 50 ms`);
  console.log('seats in hand  decisions  median ms  p95 ms  p99 ms  max ms  max CPU ms');
  for (const live of [...byLive.keys()].sort()) {
    const times = byLive.get(live)!.sort((a, b) => a - b);
    console.log(
      `${String(live).padStart(13)}  ${String(times.length).padStart(9)}  ${percentile(times, 0.5).toFixed(2).padStart(9)}` +
        `  ${percentile(times, 0.95).toFixed(2).padStart(6)}  ${percentile(times, 0.99).toFixed(2).padStart(6)}` +
        `  ${times[times.length - 1].toFixed(2).padStart(6)}  ${Math.max(...cpuByLive.get(live)!).toFixed(2).padStart(10)}`,
    );
  }
});
