import { safeGetItem, safeRemoveItem, safeSetItem } from '../../account';

// Owned by the update prompt; the prompt reads it when it is next created.
export const LS_UPDATE_NOTICE_SUPPRESSED = 'update-notice-suppressed';

export function isUpdateNoticeSuppressed(): boolean {
  return safeGetItem(LS_UPDATE_NOTICE_SUPPRESSED) === '1';
}

export function setUpdateNoticeSuppressed(suppressed: boolean): void {
  if (suppressed) safeSetItem(LS_UPDATE_NOTICE_SUPPRESSED, '1');
  else safeRemoveItem(LS_UPDATE_NOTICE_SUPPRESSED);
}
