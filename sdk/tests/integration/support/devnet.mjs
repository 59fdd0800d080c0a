// Starts a devnet on a free loopback port with an in-memory store, and stops it.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';

export async function startDevnet(extraArgs = []) {
  const bin = process.env.DEVNET_BIN;
  if (!bin || !existsSync(bin)) throw new Error(`devnet binary not found (DEVNET_BIN=${bin}): build the devnet target first`);
  const child = spawn(bin, ['--port', '0', '--data', ':memory:', ...extraArgs], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  // devnet prints its controls' address (a port of their own) before the ready line.
  const base = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`devnet did not start within 15 s:\n${output}`)), 15000);
    const onData = (chunk) => {
      output += chunk;
      const m = /devnet listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`devnet exited with ${code} before listening:\n${output}`));
    });
  });
  const adminBase = /devnet admin on (http:\/\/127\.0\.0\.1:\d+)/.exec(output)?.[1];
  if (!adminBase) throw new Error(`devnet printed no admin address:\n${output}`);
  const exited = new Promise((resolve) => { child.once('exit', resolve); });
  return {
    base,
    log: () => output,
    async stop() {
      if (child.exitCode !== null) return;
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    },
    async admin(path, body) {
      const res = await fetch(`${adminBase}${path}`, body === undefined ? {} : {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
      });
      const json = await res.json();
      if (!res.ok) throw new Error(`${path}: HTTP ${res.status} ${JSON.stringify(json)}`);
      return json;
    },
  };
}
