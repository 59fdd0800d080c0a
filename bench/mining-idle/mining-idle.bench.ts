// CPU time of the desktop host and its web processes while it mines with the window hidden.
// Prints figures; asserts nothing about them.
import { it } from 'vitest';
import { type CpuSample, cpuSeconds, HIDE_LINE } from '../../ui/tests/e2e/support/host-session';
import { MINING_ACTIVE, startHostMining } from '../../ui/tests/e2e/support/host-mining';

const SECONDS = Number(process.env.MINING_IDLE_SECONDS ?? 600);
const WARMUP_SECONDS = 20;

function used(before: CpuSample, after: CpuSample) {
  const processes = new Map<string, number>();
  for (const [pid, { name, seconds }] of after.processes) {
    processes.set(name, (processes.get(name) ?? 0) + seconds - (before.processes.get(pid)?.seconds ?? 0));
  }
  // Threads by name without their id: "WebKitWebProces/webaudioSrc:src" and the like.
  const threads = new Map<string, number>();
  for (const [key, seconds] of after.threads) {
    const name = key.replace(/#\d+$/, '');
    threads.set(name, (threads.get(name) ?? 0) + seconds - (before.threads.get(key) ?? 0));
  }
  return { processes, threads };
}

const pct = (seconds: number, wall: number) => `${((seconds / wall) * 100).toFixed(2)}%`;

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
    const { processes, threads } = used(before, cpuSeconds(host.processTree()));

    const total = [...processes.values()].reduce((a, b) => a + b, 0);
    const audio = [...threads.entries()].filter(([name]) => /webaudio/i.test(name)).reduce((a, [, s]) => a + s, 0);
    const sessions = host.lines().filter((l) => l.text === MINING_ACTIVE && l.at >= t0).length;
    const ticks = host.lines().filter((l) => l.text === '[deskapp] reward-tick → emit' && l.at >= t0).length;
    const out = [
      `== mining with the window hidden: ${wall.toFixed(0)} s measured after ${WARMUP_SECONDS} s of warm-up`,
      `total CPU of the host and its web processes: ${total.toFixed(2)} s = ${pct(total, wall)} of one core (target < 2%)`,
      ...[...processes.entries()].sort((a, b) => b[1] - a[1]).map(([name, s]) => `  ${name}: ${s.toFixed(2)} s (${pct(s, wall)})`),
      'busiest threads:',
      ...[...threads.entries()]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 6)
        .map(([name, s]) => `  ${name}: ${s.toFixed(2)} s (${pct(s, wall)})`),
      `without the WebAudio threads (the sound engine's audio context, running since the first click): ${pct(total - audio, wall)}`,
      `meanwhile: ${sessions} sessions started, ${ticks} reward ticks`,
    ];
    process.stdout.write(`\n${out.join('\n')}\n`);
  } finally {
    await run.close();
  }
}, (SECONDS + 300) * 1000);
