export type { ChainData, MinerEventHandler, QuillEngineStatus } from './quill-engine';
export { MINER_NOT_INITIALIZED, MINING_SESSION_MS, QuillEngine, quillEngineService } from './quill-engine';
export { startWorkerTimer, stopWorkerTimer } from './worker-timer';
