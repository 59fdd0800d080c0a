import { afterEach, describe, expect, it } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../tests/support/fake-host';
import {
  BLOCK_MANAGER_ENDPOINTS,
  CURRENT_ENDPOINTS,
  GAMES_ORIGIN,
  SERVER_ORIGIN,
  buildClientConfig,
  minerEndpoints,
} from './constants';
import { getApiBase, getGamesOrigin, getServerOrigin } from './server';

afterEach(removeFakeHost);

describe('server addresses', () => {
  it('gives one absolute API base everywhere, and the origin only where the page is not the server', () => {
    expect(SERVER_ORIGIN).toMatch(/^https?:\/\/[^/]+$/);
    const browserBase = getApiBase();
    expect(browserBase).toBe(`${SERVER_ORIGIN}/api`);
    expect(getServerOrigin()).toBe('');
    installFakeHost();
    expect(getApiBase()).toBe(browserBase);
    expect(getServerOrigin()).toBe(SERVER_ORIGIN);
  });

  it('runs games from their own origin in a browser, whose hub the server serves, and from the server in the host', () => {
    expect(GAMES_ORIGIN).toMatch(/^https?:\/\/[^/]+$/);
    expect(GAMES_ORIGIN).not.toBe(SERVER_ORIGIN);
    expect(getGamesOrigin()).toBe(GAMES_ORIGIN);
    installFakeHost();
    expect(getGamesOrigin()).toBe(SERVER_ORIGIN);
  });
});

describe('endpoint lists', () => {
  it('composes each consumer in its order and builds a fresh client configuration per call', () => {
    const config = buildClientConfig();
    expect(config).toEqual({ network: { endpoints: [...CURRENT_ENDPOINTS, ...BLOCK_MANAGER_ENDPOINTS] } });
    config.network.endpoints.push('mutated');
    expect(buildClientConfig().network.endpoints).not.toContain('mutated');
    expect(minerEndpoints()).toEqual([...BLOCK_MANAGER_ENDPOINTS]);
    // With a single endpoint rotation changes nothing, and it never accumulates across calls.
    expect(minerEndpoints(true)).toEqual(minerEndpoints(true));
  });
});
