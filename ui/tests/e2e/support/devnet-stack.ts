import { spawn, type ChildProcess } from 'node:child_process';
import { createHash, generateKeyPairSync, sign, type KeyObject } from 'node:crypto';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';

const uiDir = resolve(__dirname, '../../..');
const repoDir = resolve(uiDir, '..');

export interface DevnetStack {
  origin: string;
  /** Where the hub frames games from: an origin of their own. */
  gamesOrigin: string;
  /** devnet's controls (/devnet/...), on a port of their own that no page can call. */
  adminOrigin(): string;
  uiDir: string;
  /** devnet's admin view of a wallet: miner counters, balances, keys. */
  wallet(name: string): Promise<DevnetWallet>;
  /** The miner's counters as the network answers them (GraphQL MinerAccount). */
  minerAccount(address: string): Promise<MinerAccount>;
  log(): string;
  /** Ends devnet and keeps the UI build, so that the same origin can come back with `restart`. */
  stop(): Promise<void>;
  restart(): Promise<void>;
  close(): Promise<void>;
}

export interface MinerAccount {
  tapSum: number;
  tapSum5m: number;
  epoch5mStart: number;
}

export interface DevnetWallet {
  minerAddress?: string;
  miner?: { tapSum?: string | number; tapSum5m?: string | number; epoch5mStart?: string | number };
  liquid?: unknown;
  locked?: unknown;
  [key: string]: unknown;
}

/** The controls' address of each running stack, by the origin its pages use. */
const adminOrigins = new Map<string, string>();

function adminOriginOf(origin: string): string {
  const admin = adminOrigins.get(origin);
  if (!admin) throw new Error(`no devnet stack runs on ${origin}`);
  return admin;
}

export function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      probe.close(() => ok(port));
    });
  });
}

export function devnetBinary(): string {
  const candidates = [process.env.DEVNET_BIN, resolve(repoDir, process.env.BUILD_DIR ?? 'build', 'devnet/devnet')];
  const found = candidates.find((path): path is string => !!path && existsSync(path));
  if (!found) throw new Error(`devnet binary not found (tried ${candidates.filter(Boolean).join(', ')}); build it or set DEVNET_BIN`);
  return found;
}

function run(cmd: string, args: string[], env: NodeJS.ProcessEnv): Promise<void> {
  return new Promise((ok, fail) => {
    const child = spawn(cmd, args, { cwd: uiDir, env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout?.on('data', (d: Buffer) => (output += d.toString()));
    child.stderr?.on('data', (d: Buffer) => (output += d.toString()));
    child.on('error', fail);
    child.on('exit', (code) => (code === 0 ? ok() : fail(new Error(`${cmd} ${args.join(' ')} failed (${code}):\n${output}`))));
  });
}

/**
 * devnet on a loopback port with, unless `withUi` is false, the UI built for it and served by it.
 * `devnetArgs` adds options (a short epoch, faults). Without a port a free one is picked.
 */
export async function startDevnetStack(devnetArgs: string[] = [], options: { port?: number; withUi?: boolean } = {}): Promise<DevnetStack> {
  const chosen = options.port ?? (await freePort());
  const origin = `http://127.0.0.1:${chosen}`;
  const gamesPort = await freePort();
  const gamesOrigin = `http://127.0.0.1:${gamesPort}`;
  const outDir = mkdtempSync(join(tmpdir(), 'tapquarry-e2e-ui-'));
  const uiArgs: string[] = [];
  if (options.withUi !== false) {
    // The product's own UI build, pointed at this devnet.
    await run(
      'bash',
      [resolve(repoDir, 'scripts/build-ui.sh'), '--devnet-port', String(chosen), '--games-port', String(gamesPort), outDir],
      process.env,
    );
    uiArgs.push('--ui-dir', outDir);
  }

  let output = '';
  let devnet: ChildProcess;
  const launch = async () => {
    const launchedAt = output.length;
    devnet = spawn(
      devnetBinary(),
      ['--port', String(chosen), '--games-port', String(gamesPort), '--data', ':memory:', '--sdk-dir', resolve(repoDir, 'sdk/dist'), ...uiArgs, ...devnetArgs],
      { stdio: ['ignore', 'pipe', 'pipe'] },
    );
    devnet.stdout?.on('data', (d: Buffer) => (output += d.toString()));
    devnet.stderr?.on('data', (d: Buffer) => (output += d.toString()));
    for (let i = 0; ; i += 1) {
      if (devnet.exitCode !== null) throw new Error(`devnet exited (${devnet.exitCode}):\n${output}`);
      try {
        if ((await fetch(`${origin}/api/health`)).ok) break;
      } catch {
        // not listening yet
      }
      if (i > 100) throw new Error(`devnet did not answer on ${origin}:\n${output}`);
      await new Promise((r) => setTimeout(r, 100));
    }
    // Printed before it listens; a restart picks a new port.
    const admin = /devnet admin on (http:\/\/127\.0\.0\.1:\d+)/.exec(output.slice(launchedAt))?.[1];
    if (!admin) throw new Error(`devnet printed no admin address:\n${output}`);
    adminOrigins.set(origin, admin);
  };
  const stop = async () => {
    if (devnet.exitCode !== null) return;
    const exited = new Promise((ok) => devnet.once('exit', ok));
    devnet.kill('SIGTERM');
    await exited;
  };
  await launch();

  return {
    origin,
    gamesOrigin,
    adminOrigin: () => adminOriginOf(origin),
    uiDir: outDir,
    async wallet(name) {
      const res = await fetch(`${adminOriginOf(origin)}/devnet/wallets/${encodeURIComponent(name)}`);
      if (!res.ok) throw new Error(`devnet wallet ${name}: HTTP ${res.status}`);
      return (await res.json()) as DevnetWallet;
    },
    async minerAccount(address) {
      const res = await fetch(`${origin}/graphql`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({
          operationName: 'MinerAccount',
          query: 'query MinerAccount($address: String!) { miner(address: $address) { tapSum tapSum5m epoch5mStart } }',
          variables: { address },
        }),
      });
      const body = (await res.json()) as { data?: { miner?: Record<string, string> } };
      const m = body.data?.miner;
      if (!m) throw new Error(`MinerAccount ${address}: ${JSON.stringify(body)}`);
      return { tapSum: Number(m.tapSum), tapSum5m: Number(m.tapSum5m), epoch5mStart: Number(m.epoch5mStart) };
    },
    log: () => output,
    stop,
    async restart() {
      await stop();
      await launch();
    },
    async close() {
      await stop();
      adminOrigins.delete(origin);
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}

/** What the wallet reads from the deep link the waiting screen shows. */
export function keyOfDeepLink(link: string): { publicKey: string; appId: string } {
  const payload = link.slice(link.indexOf('payload=') + 'payload='.length);
  const outer = JSON.parse(Buffer.from(decodeURIComponent(payload), 'base64').toString('latin1')) as { data: string };
  const data = JSON.parse(Buffer.from(outer.data, 'base64').toString('latin1')) as { public: string; app_id: string };
  return { publicKey: data.public, appId: data.app_id };
}

/** Registers the key on the devnet stack serving `origin` through its approval control, as the wallet would. */
export async function approveKey(origin: string, walletName: string, link: string): Promise<void> {
  const { publicKey, appId } = keyOfDeepLink(link);
  const res = await fetch(`${adminOriginOf(origin)}/devnet/approve`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ walletName, publicKey, appId }),
  });
  if (!res.ok) throw new Error(`devnet approve: HTTP ${res.status} ${await res.text()}`);
}

const writeKeys = new Map<string, { privateKey: KeyObject; publicKey: string }>();
let lastWriteStamp = 0;

/**
 * POSTs a wallet-scoped write as the wallet's owner would: on first use the wallet gets a key of the
 * tests' own (another app id than the UI's, so the UI's key stays), and every request is signed with it.
 */
export async function signedWrite(origin: string, walletName: string, path: string, body: unknown): Promise<unknown> {
  const id = `${origin} ${walletName}`;
  if (!writeKeys.has(id)) {
    const pair = generateKeyPairSync('ed25519');
    const publicKey = pair.publicKey.export({ format: 'der', type: 'spki' }).subarray(-32).toString('hex');
    for (const [admin, payload] of [
      ['/devnet/wallets', { name: walletName }],
      ['/devnet/approve', { walletName, publicKey, appId: `0x${'0'.repeat(63)}e` }],
    ] as const) {
      const res = await fetch(`${adminOriginOf(origin)}${admin}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(payload) });
      if (!res.ok) throw new Error(`devnet ${admin}: HTTP ${res.status} ${await res.text()}`);
    }
    writeKeys.set(id, { privateKey: pair.privateKey, publicKey });
  }
  const key = writeKeys.get(id)!;
  const text = JSON.stringify(body);
  lastWriteStamp = Math.max(Date.now(), lastWriteStamp + 1);
  const stamp = String(lastWriteStamp);
  const digest = createHash('sha256').update(text).digest('hex');
  const signature = sign(null, Buffer.from(`tapquarry-write-v1:POST:${path}:${digest}:${stamp}`), key.privateKey).toString('hex');
  const res = await fetch(`${origin}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Tapquarry-Key': key.publicKey, 'X-Tapquarry-Timestamp': stamp, 'X-Tapquarry-Signature': signature },
    body: text,
  });
  if (!res.ok) throw new Error(`${path}: HTTP ${res.status} ${await res.text()}`);
  return res.json();
}

/**
 * Signs in through the real screens, approves the key the way the wallet would and confirms: the page
 * ends on the mining panel.
 */
export async function signInAndApprove(page: Page, origin: string, walletName: string): Promise<void> {
  await page.goto(`${origin}/`);
  const form = page.locator('[data-screen="sign-in"]');
  await form.waitFor();
  await form.locator('input[name="wallet"]').fill(walletName);
  await form.getByRole('button', { name: 'Start Mining' }).click();
  const confirm = page.locator('[data-screen="wallet-confirm"]');
  await confirm.waitFor({ timeout: 30_000 });
  // "Open in browser" hands the deep link to the link opener; take it from there.
  await page.evaluate(() => {
    const w = window as unknown as { __openedLinks: string[] };
    w.__openedLinks = [];
    window.open = ((url?: string | URL) => {
      w.__openedLinks.push(String(url));
      return null;
    }) as typeof window.open;
  });
  await confirm.getByRole('button', { name: 'Open in browser' }).click();
  const link = await page.waitForFunction(() => (window as unknown as { __openedLinks: string[] }).__openedLinks[0]);
  await approveKey(origin, walletName, String(await link.jsonValue()));
  await confirm.getByRole('button', { name: "I've confirmed in Wallet" }).click();
  await page.locator('.mining-panel').waitFor({ timeout: 30_000 });
  await dismissHubWelcome(page);
}

/**
 * A new profile's first visit to the hub opens the day's fortune cookie, the one-time skin gift and,
 * for a mining user, the onboarding steps; closes them as a person would, whichever is on top.
 */
export async function dismissHubWelcome(page: Page, options: { onboarding?: boolean } = {}): Promise<void> {
  const dismissers = [
    page.getByRole('dialog').getByRole('button', { name: 'Close' }),
    page.locator('.gift-later'),
    ...(options.onboarding !== false ? [page.getByRole('dialog').getByRole('button', { name: 'Skip' })] : []),
  ];
  const deadline = Date.now() + 30_000;
  while (dismissers.length > 0) {
    if (Date.now() > deadline) throw new Error(`hub welcome: never closed ${dismissers.map(String).join(', ')}`);
    for (const [i, button] of dismissers.entries()) {
      if (!(await button.isVisible())) continue;
      // Another dialog may still cover it; try again on the next round. On a busy machine the click can
      // land and still report its timeout: an overlay that has gone is closed all the same.
      const clicked = await button.click({ timeout: 1_000 }).then(() => true, () => false);
      if (clicked || !(await button.isVisible())) dismissers.splice(i, 1);
      break;
    }
    await page.waitForTimeout(100);
  }
  await page.getByRole('dialog').waitFor({ state: 'detached' });
}
