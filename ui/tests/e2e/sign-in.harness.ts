import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const uiDir = resolve(__dirname, '../..');
const repoDir = resolve(uiDir, '..');

export interface SignInStack {
  origin: string;
  close(): Promise<void>;
}

function freePort(): Promise<number> {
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

function devnetBinary(): string {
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

async function waitForHealth(origin: string, devnet: ChildProcess, log: () => string): Promise<void> {
  for (let i = 0; i < 100; i += 1) {
    if (devnet.exitCode !== null) throw new Error(`devnet exited (${devnet.exitCode}):\n${log()}`);
    try {
      const res = await fetch(`${origin}/api/health`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`devnet did not answer on ${origin}:\n${log()}`);
}

/**
 * The UI built for one devnet on a free loopback port (the server origin is a build setting), served
 * by that devnet, so the page, the API, the SDK and the wallet link page share its origins.
 */
export async function startSignInStack(): Promise<SignInStack> {
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  const outDir = mkdtempSync(join(tmpdir(), 'tapquarry-sign-in-ui-'));
  const settings: NodeJS.ProcessEnv = {
    ...process.env,
    VITE_SERVER_ORIGIN: origin,
    VITE_MAINNET_ENDPOINT: origin,
    VITE_BLOCK_MANAGER_ENDPOINT: `http://localhost:${port}`,
    VITE_ARCHIVE_ENDPOINT: origin,
    VITE_WALLET_LINK_SERVICE: origin,
    VITE_WALLET_ANDROID_APK: `${origin}/download/bv-wallet.apk`,
    VITE_ANALYTICS_KEY: '',
  };
  await run(process.execPath, [resolve(uiDir, 'node_modules/vite/bin/vite.js'), 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'], settings);

  let output = '';
  const devnet = spawn(
    devnetBinary(),
    ['--port', String(port), '--data', ':memory:', '--sdk-dir', resolve(repoDir, 'sdk/dist'), '--ui-dir', outDir],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  devnet.stdout?.on('data', (d: Buffer) => (output += d.toString()));
  devnet.stderr?.on('data', (d: Buffer) => (output += d.toString()));
  await waitForHealth(origin, devnet, () => output);

  return {
    origin,
    async close() {
      if (devnet.exitCode === null) {
        const exited = new Promise((ok) => devnet.once('exit', ok));
        devnet.kill('SIGTERM');
        await exited;
      }
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}
