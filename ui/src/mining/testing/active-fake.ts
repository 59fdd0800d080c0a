import type { QuillEngine } from '../quill-engine';
import type { FakeMinerNetwork } from './fake-miner-network';
import type { FakeQuillSdk } from './fake-quill-sdk';

export interface ActiveFake {
  network: FakeMinerNetwork;
  sdk: FakeQuillSdk;
  adapter: QuillEngine;
}

// Shared through the global object: tests reset the module registry to get a fresh engine, while
// mocked modules are kept; both must reach the simulated network and adapter of the current test.
interface FakeHolder {
  __tapquarryFakeMiner?: ActiveFake;
}

const holder = globalThis as typeof globalThis & FakeHolder;

export function setActiveFake(fake: ActiveFake): void {
  holder.__tapquarryFakeMiner = fake;
}

export function activeFake(): ActiveFake {
  const fake = holder.__tapquarryFakeMiner;
  if (!fake) throw new Error('no simulated network: call loadEngine() first');
  return fake;
}
