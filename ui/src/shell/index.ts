export { App } from './app';
export { ErrorBoundary } from './error-boundary';
export { IGNORED_ERROR_FRAGMENTS, installGlobalErrorHandlers, shortenMessage } from './global-errors';
export { LS_APPID_MIGRATED, bootSession, useBootStore } from './boot-store';
export { startApp } from './startup';
export { todayDateString } from './dates';
