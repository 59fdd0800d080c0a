import { useMiningStore } from './mining-state';

// The session engine is most of the mining code and draws nothing of the first screen: it loads with
// the first operation called, which then replaces these with the engine's own.
const engine = () => import('./operations').then((m) => m.engineOperations);

useMiningStore.setState({
  startMining: (walletName) => {
    void engine().then((op) => op.startMining(walletName));
  },
  stopMining: () => engine().then((op) => op.stopMining()),
  collectReward: (trigger) => engine().then((op) => op.collectReward(trigger)),
  fetchChainData: () => engine().then((op) => op.fetchChainData()),
  clearRewardLog: () => {
    void engine().then((op) => op.clearRewardLog());
  },
  ensureRewardPollRunning: () => {
    void engine().then((op) => op.ensureRewardPollRunning());
  },
});

export { MINING_STATS_KEY, useMiningStore } from './mining-state';
export type { MiningSession, MiningState, MiningStatus, RewardLogEntry, RewardTrigger } from './mining-state';
