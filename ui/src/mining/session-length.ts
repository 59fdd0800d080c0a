/** How long one mining session runs; the miner adapter and the tap pacing both count with it. */
export const MINING_SESSION_MS = 15000;
