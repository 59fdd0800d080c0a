// CPU time of the desktop host and its web processes while it mines with the window hidden.
// Prints figures; asserts nothing about them.
import { it } from 'vitest';
import { cpuSeconds, HIDE_LINE } from '../../ui/tests/e2e/support/host-session';
import { MINING_ACTIVE, startHostMining } from '../../ui/tests/e2e/support/host-mining';

const SECONDS = Number(process.env.MINING_IDLE_SECONDS ?? 600);
const WARMUP_SECONDS = 20;

it('mining with the window hidden', async () => {
  const run = await startHostMining('alice', []);
  try {
    const { host } = run;
    await host.hide();
    await host.waitLine(HIDE_LINE, 10_000);
    await new Promise((r) => setTimeout(r, WARMUP_SECONDS * 1000));

    const before = cpuSeconds(host.processTree());
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, SECONDS * 1000));
    const wall = (Date.now() - t0) / 1000;
    const after = cpuSeconds(host.processTree());

    const byName = new Map<string, number>();
    for (const [pid, { name, seconds }] of after) {
      const used = seconds - (before.get(pid)?.seconds ?? 0);
      byName.set(name, (byName.get(name) ?? 0) + used);
    }
    const total = [...byName.values()].reduce((a, b) => a + b, 0);
    const sessions = host.lines().filter((l) => l.text === MINING_ACTIVE && l.at >= t0).length;
    const ticks = host.lines().filter((l) => l.text === '[deskapp] reward-tick → emit' && l.at >= t0).length;
    const out = [
      `== mining with the window hidden: ${wall.toFixed(0)} s measured after ${WARMUP_SECONDS} s of warm-up`,
      ...[...byName.entries()].sort((a, b) => b[1] - a[1]).map(([name, s]) => `  ${name}: ${s.toFixed(2)} s CPU`),
      `total CPU: ${total.toFixed(2)} s = ${((total / wall) * 100).toFixed(2)}% of one core (target < 2%)`,
      `meanwhile: ${sessions} sessions started, ${ticks} reward ticks`,
    ];
    process.stdout.write(`\n${out.join('\n')}\n`);
  } finally {
    await run.close();
  }
}, (SECONDS + 300) * 1000);
