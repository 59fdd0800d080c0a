// Signs in and starts mining inside the real desktop host, against the devnet its build points at.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { approveKey, type DevnetStack, startDevnetStack } from './devnet-stack';
import { type HostSession, startHostSession } from './host-session';

const repoDir = resolve(__dirname, '../../../..');
export const MINING_ACTIVE = '[deskapp] tray status: ⛏ Mining: Active';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** The devnet port the host's packed UI was built for (its server origin is a build setting). */
export function productDevnetPort(): number {
  const file = process.env.TAPQUARRY_SETTINGS ?? resolve(repoDir, 'config/devnet.env');
  const text = existsSync(file) ? readFileSync(file, 'utf8') : '';
  const port = /^DEVNET_PORT=(\d+)/m.exec(text)?.[1];
  return port ? Number(port) : 8787;
}

export interface HostMining {
  stack: DevnetStack;
  host: HostSession;
  close(): Promise<void>;
}

async function waitFor<T>(what: string, probe: () => T | null | undefined | false, ms: number, host: HostSession): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > end) {
      throw new Error(`timed out waiting for ${what}; host said:\n${host.lines().slice(-30).map((l) => l.text).join('\n')}`);
    }
    await sleep(200);
  }
}

/**
 * devnet on the host's port, the host on a private display, then what a person does: type the wallet
 * name, open the wallet link (the default browser records it; devnet's approval endpoint stands in for
 * the wallet), confirm, press Start, and pick the tap speed.
 */
export async function startHostMining(
  walletName: string,
  devnetArgs: string[],
  options: { tapsPerEpoch?: number; start?: boolean } = {},
): Promise<HostMining> {
  const { tapsPerEpoch, start = true } = options;
  const stack = await startDevnetStack(devnetArgs, { port: productDevnetPort(), withUi: false });
  let host: HostSession | null = null;
  try {
    host = await startHostSession();
    const h = host;
    await sleep(2500); // startHostSession waited for window_ready; give the form its first paint
    await h.focus();
    // Sign-in form: RU, EN, then the wallet field; Enter submits.
    await h.keys('Tab', 'Tab', 'Tab');
    await h.type(walletName);
    await h.keys('Return');
    // Waiting screen: "Copy link", "Open in browser", "I've confirmed in Wallet". Key generation and the
    // address lookup take a while on a busy machine; until the screen is there the same keys only reach
    // the language buttons of the sign-in form, so asking again is harmless.
    let link: string | undefined;
    for (let attempt = 0; !link && attempt < 8; attempt += 1) {
      await sleep(3000);
      await h.focus();
      await h.keys('Tab', 'Tab', 'Return');
      link = await waitFor('the wallet link in the default browser', () => h.openedLinks()[0], 4000, h).catch(() => undefined);
    }
    if (!link) link = await waitFor('the wallet link in the default browser', () => h.openedLinks()[0], 1, h);
    await approveKey(stack.origin, walletName, link);
    await h.keys('Tab', 'Return');
    await sleep(8000); // miner initialised, signed in
    // Mining panel: "Logout", the start button.
    await h.focus();
    if (start) {
      await h.keys('Tab', 'Tab', 'Return');
      await h.waitLine(MINING_ACTIVE, 30_000);
    }
    if (start && tapsPerEpoch !== undefined) {
      // The tap-speed chip follows the start button; the picker's options follow the chip.
      const options = [50, 60, 70, 80, 90, 100];
      await h.keys('Tab', 'Return');
      await sleep(300);
      await h.keys(...Array.from({ length: options.indexOf(tapsPerEpoch) + 1 }, () => 'Tab'), 'Return');
    }
    return {
      stack,
      host: h,
      async close() {
        await h.close();
        await stack.close();
      },
    };
  } catch (err) {
    await host?.close();
    await stack.close();
    throw err;
  }
}
