// The real desktop host under a private Xvfb display and session bus, driven with xdotool the way a
// person would use it: keyboard into the web view, the window's close button, the default browser.
import { type ChildProcess, execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const repoDir = resolve(__dirname, '../../../..');
const WINDOW_TITLE = '^Tapquarry — Brenvale$';

export const HIDE_LINE = '[deskapp] window close requested — hiding to tray (mining continues)';

export interface HostLine {
  at: number;
  text: string;
}

export interface HostSession {
  lines(): HostLine[];
  waitLine(match: string | RegExp, timeoutMs?: number, after?: number): Promise<HostLine>;
  /** Keys as xdotool names them ("Tab", "Return"), sent to the focused web view. */
  keys(...keys: string[]): Promise<void>;
  type(text: string): Promise<void>;
  /** Gives the window the input focus and clicks an empty spot of the page. */
  focus(): Promise<void>;
  /** The close button: the host hides the window to the tray. */
  hide(): Promise<void>;
  visible(): Promise<boolean>;
  /** A second launch: the running instance brings its window forward and the new one exits. */
  launchAgain(): Promise<void>;
  /** Addresses the host handed to the desktop's default browser. */
  openedLinks(): string[];
  /** The host and every process it started (the web view's processes). */
  processTree(): number[];
  close(): Promise<void>;
}

export function buildDir(): string {
  return resolve(repoDir, process.env.BUILD_DIR ?? 'build');
}

export function hostBinary(): string {
  const path = process.env.HOST_BIN ?? join(buildDir(), 'host/tapquarry');
  if (!existsSync(path)) throw new Error(`desktop host not found at ${path}; build it (make) or set HOST_BIN`);
  return path;
}

function sendCloseBinary(): string {
  const path = process.env.SEND_WM_DELETE ?? join(buildDir(), 'host/tests/e2e/send_wm_delete');
  if (!existsSync(path)) throw new Error(`send_wm_delete not found at ${path}; build the host tests or set SEND_WM_DELETE`);
  return path;
}

function exec(cmd: string, args: string[], env: NodeJS.ProcessEnv): Promise<string> {
  return new Promise((ok, fail) => {
    execFile(cmd, args, { env, timeout: 15_000 }, (err, stdout) => (err ? fail(err) : ok(stdout)));
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Xvfb on a display it picks itself (-displayfd), so parallel runs never collide. */
function startXvfb(): Promise<{ display: string; proc: ChildProcess }> {
  return new Promise((ok, fail) => {
    const proc = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    const fd = proc.stdio[3];
    let text = '';
    fd?.on('data', (d: Buffer) => {
      text += d.toString();
      if (text.includes('\n')) ok({ display: `:${text.trim()}`, proc });
    });
    proc.once('error', fail);
    proc.once('exit', (code) => fail(new Error(`Xvfb exited (${code})`)));
  });
}

function descendants(root: number): number[] {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch {
      // gone meanwhile
    }
  }
  const out = [root];
  for (let i = 0; i < out.length; i += 1) {
    for (const [pid, ppid] of parents) if (ppid === out[i]) out.push(pid);
  }
  return out;
}

export async function startHostSession(): Promise<HostSession> {
  const host = hostBinary();
  const sendClose = sendCloseBinary();
  const root = mkdtempSync(join(tmpdir(), 'tapquarry-host-mining-'));
  const env: NodeJS.ProcessEnv = { ...process.env };
  for (const [key, sub] of [
    ['HOME', 'home'],
    ['XDG_DATA_HOME', 'data'],
    ['XDG_CACHE_HOME', 'cache'],
    ['XDG_CONFIG_HOME', 'config'],
    ['XDG_RUNTIME_DIR', 'run'],
  ] as const) {
    mkdirSync(join(root, sub), { mode: 0o700 });
    env[key] = join(root, sub);
  }
  // The desktop's default browser records what it is asked to open.
  const opened = join(root, 'opened.txt');
  const recorder = join(root, 'record-open');
  writeFileSync(recorder, `#!/bin/sh\necho "$1" >> "${opened}"\n`);
  chmodSync(recorder, 0o755);
  mkdirSync(join(root, 'data/applications'));
  writeFileSync(
    join(root, 'data/applications/e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=e2e browser\nExec=${recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  writeFileSync(
    join(root, 'config/mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=e2e-browser.desktop\nx-scheme-handler/http=e2e-browser.desktop\n',
  );

  const xvfb = await startXvfb();
  env.DISPLAY = xvfb.display;
  delete env.WAYLAND_DISPLAY;

  const lines: HostLine[] = [];
  const proc = spawn('dbus-run-session', ['--', host], { cwd: resolve(repoDir, 'host'), env, stdio: ['ignore', 'pipe', 'ignore'] });
  let partial = '';
  proc.stdout?.on('data', (d: Buffer) => {
    partial += d.toString();
    const parts = partial.split('\n');
    partial = parts.pop() ?? '';
    for (const text of parts) lines.push({ at: Date.now(), text });
  });

  const windowId = async (): Promise<string | null> => {
    try {
      const out = await exec('xdotool', ['search', '--onlyvisible', '--name', WINDOW_TITLE], env);
      return out.split(/\s+/).filter(Boolean)[0] ?? null;
    } catch {
      return null; // xdotool answers 1 when nothing matches
    }
  };
  let lastWindow: string | null = null;

  const session: HostSession = {
    lines: () => [...lines],
    async waitLine(match, timeoutMs = 30_000, after = 0) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        const found = lines.find((l) => l.at >= after && (typeof match === 'string' ? l.text === match : match.test(l.text)));
        if (found) return found;
        if (proc.exitCode !== null) throw new Error(`host exited (${proc.exitCode}):\n${lines.map((l) => l.text).join('\n')}`);
        if (Date.now() > end) throw new Error(`timed out waiting for ${String(match)}; host said:\n${lines.slice(-40).map((l) => l.text).join('\n')}`);
        await sleep(100);
      }
    },
    async keys(...keys) {
      for (const key of keys) {
        await exec('xdotool', ['key', '--delay', '60', key], env);
        await sleep(120);
      }
    },
    async type(text) {
      await exec('xdotool', ['type', '--delay', '60', text], env);
    },
    async focus() {
      const id = (await windowId()) ?? lastWindow;
      if (!id) throw new Error('no host window to focus');
      lastWindow = id;
      await exec('xdotool', ['windowfocus', '--sync', id], env);
      await exec('xdotool', ['mousemove', '--window', id, '6', '6', 'click', '1'], env);
      await sleep(200);
    },
    async hide() {
      const id = (await windowId()) ?? lastWindow;
      if (!id) throw new Error('no host window to close');
      await exec(sendClose, [id], env);
    },
    async visible() {
      return (await windowId()) !== null;
    },
    async launchAgain() {
      await new Promise<void>((ok) => {
        const second = spawn('dbus-run-session', ['--', host], { cwd: resolve(repoDir, 'host'), env, stdio: 'ignore' });
        second.once('exit', () => ok());
        second.once('error', () => ok());
      });
      for (let i = 0; i < 50 && !(await windowId()); i += 1) await sleep(100);
    },
    openedLinks() {
      return existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : [];
    },
    processTree() {
      // dbus-run-session starts the bus daemon beside the host; only the host's own tree counts.
      const all = descendants(proc.pid ?? -1);
      return all.filter((pid) => {
        try {
          const comm = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
          return !comm.startsWith('dbus-');
        } catch {
          return false;
        }
      });
    },
    async close() {
      if (proc.exitCode === null) {
        const exited = new Promise((ok) => proc.once('exit', ok));
        proc.kill('SIGTERM');
        await Promise.race([exited, sleep(5000)]);
        if (proc.exitCode === null) proc.kill('SIGKILL');
      }
      xvfb.proc.kill('SIGTERM');
      rmSync(root, { recursive: true, force: true });
    },
  };

  await session.waitLine('[deskapp] window_ready called', 30_000);
  for (let i = 0; i < 50 && !(await windowId()); i += 1) await sleep(100);
  return session;
}

export interface CpuSample {
  /** Process name → seconds. */
  processes: Map<number, { name: string; seconds: number }>;
  /** "process/thread" name → seconds, for every thread of the given processes. */
  threads: Map<string, number>;
}

function readCpu(path: string): { name: string; seconds: number } | null {
  try {
    const stat = readFileSync(path, 'utf8');
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { name, seconds: (Number(fields[11]) + Number(fields[12])) / 100 }; // USER_HZ
  } catch {
    return null; // exited
  }
}

/** CPU time (user + system) of the given processes and of their threads, in seconds. */
export function cpuSeconds(pids: number[]): CpuSample {
  const processes = new Map<number, { name: string; seconds: number }>();
  const threads = new Map<string, number>();
  for (const pid of pids) {
    const proc = readCpu(`/proc/${pid}/stat`);
    if (!proc) continue;
    processes.set(pid, proc);
    let tids: string[] = [];
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      const thread = readCpu(`/proc/${pid}/task/${tid}/stat`);
      if (!thread) continue;
      const key = `${proc.name}/${thread.name}#${tid}`;
      threads.set(key, (threads.get(key) ?? 0) + thread.seconds);
    }
  }
  return { processes, threads };
}
