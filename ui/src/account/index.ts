export * from './constants';
export { getApiBase, getServerOrigin } from './server';
export type { QuillSdk } from './sdk-loader';
export { loadQuillSdk } from './sdk-loader';
export { ResilientWS, forceReconnectAllWs, installResilientWS } from './resilient-ws';
export type { AuthUser, MiningKeys, SessionRecord, StreakInfo, WalletRecord } from './types';
export type { IdbService } from './idb-service';
export { IDB_NAME, IDB_STORE_SESSION, IDB_STORE_WALLET, idbService } from './idb-service';
export * from './local-keys';
export { persistOptions } from './persisted-store';
export type { Analytics } from './analytics';
export {
  identifyAnalyticsUser,
  initAnalytics,
  isAnalyticsOptedOut,
  resetAnalytics,
  setAnalyticsOptOut,
  trackEvent,
} from './analytics';
export type { AuthDeps, AuthState, AuthStep } from './auth-store';
export { INITIAL_STREAK, setAuthDeps, useAuthStore } from './auth-store';
export type { WalletService } from './wallet-service';
export { isMinerAddress, walletService } from './wallet-service';
export type { TorqleTransaction, TorqleTransactionType } from './torqle-store';
export { useTorqleStore } from './torqle-store';
