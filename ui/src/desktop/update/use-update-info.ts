import { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import { safeGetItem, safeRemoveItem, safeSetItem } from '../../base';
import { updateChecker, type UpdateChecker, type UpdateState } from './update-checker';

export const LS_UPDATE_DISMISSED = 'update-banner-dismissed-version';
export const LS_UPDATE_SUPPRESSED = 'update-notice-suppressed';

export interface UpdateInfo extends UpdateState {
  applyUpdate(): Promise<void>;
  quitForInstall(): Promise<void>;
  dismiss(): void;
  dismissed: boolean;
  suppressed: boolean;
  setSuppressed(value: boolean): void;
}

/** The checker's state for screens; the first use starts the poll, which then runs for the page's life. */
export function useUpdateInfo(checker: UpdateChecker = updateChecker): UpdateInfo {
  const state = useSyncExternalStore(checker.subscribe, checker.getState);
  // Read once per user of the hook: a change in settings reaches the prompt when it is created next.
  const [dismissedVersion, setDismissedVersion] = useState(() => safeGetItem(LS_UPDATE_DISMISSED));
  const [suppressed, setSuppressedState] = useState(() => safeGetItem(LS_UPDATE_SUPPRESSED) === '1');

  useEffect(() => {
    checker.start();
  }, [checker]);

  const dismiss = useCallback(() => {
    const { latest } = checker.getState();
    if (latest === null) return;
    safeSetItem(LS_UPDATE_DISMISSED, latest);
    setDismissedVersion(latest);
  }, [checker]);

  const setSuppressed = useCallback((value: boolean) => {
    if (value) safeSetItem(LS_UPDATE_SUPPRESSED, '1');
    else safeRemoveItem(LS_UPDATE_SUPPRESSED);
    setSuppressedState(value);
  }, []);

  return {
    ...state,
    applyUpdate: () => checker.applyUpdate(),
    quitForInstall: () => checker.quitForInstall(),
    dismiss,
    dismissed: state.latest !== null && state.latest === dismissedVersion,
    suppressed,
    setSuppressed,
  };
}
