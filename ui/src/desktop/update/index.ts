export { compareVersions, splitReleaseNotes } from './versions';
export type { InstallProgress, UpdateState, VersionInfo } from './update-checker';
export { UPDATE_POLL_MS, UpdateChecker, updateChecker } from './update-checker';
export { LS_UPDATE_DISMISSED, LS_UPDATE_SUPPRESSED, useUpdateInfo } from './use-update-info';
export type { UpdateInfo } from './use-update-info';
export { UpdatePrompt } from './update-prompt';
