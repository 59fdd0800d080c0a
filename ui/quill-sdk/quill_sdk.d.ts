// Types of the Quill SDK: quill_sdk.js (ES-module glue) + quill_sdk_bg.wasm, fetched from the
// application server at run time. Every object the SDK returns must be released with free(); any
// other call on a freed object throws, a second free() does nothing.
//
// Errors: every operation rejects (or throws) with an Error whose message is the text to classify.
// Rate limiting carries "429"; a contract refusal carries `(exit_code: "N")`, e.g.
// `reward claim refused (exit_code: "52")`; a key not registered on the miner carries exit code 402.

/** Unsigned 64-bit counter, exact. */
export type U64 = bigint;

/** Miner address: "0:" followed by 64 hexadecimal digits. */
export type MinerAddress = string;

export interface ClientConfig {
  readonly network: {
    /** GraphQL endpoints (origins), tried in order; the next one is used when one cannot be reached. */
    readonly endpoints: readonly string[];
  };
}

/** What a rejection carries besides its message. */
export interface QuillSdkError extends Error {
  /** Contract exit code of a refusal (52, 60, 61, 402, …). */
  readonly exit_code?: number;
  /** HTTP status of the answer, when one came (429 for rate limiting). */
  readonly status?: number;
  /** Set when no endpoint could be reached. */
  readonly network?: true;
}

export type SessionStatus = 'computing' | 'submitting' | 'finished' | 'removed';

/** Network-side events carry `seq`; duplicates after a reconnection are dropped by the SDK. */
export interface StatusUpdatedEvent {
  readonly seq: number;
  readonly action: 'status_updated';
  readonly data: {
    /** "computing": taps are accepted; "finished"/"removed": the session is over. */
    readonly status: SessionStatus;
    /** Set on "removed" when another session of the same miner pushed this one out. */
    readonly miner_state_corrupted?: boolean;
  };
  /** Why the session was removed ("miner state corrupted: …"); null otherwise. */
  readonly error: string | null;
}

export interface SessionAcceptedEvent {
  readonly seq: number;
  readonly action: 'session_accepted';
  /** `tap_sum_5m`: the miner's short-epoch counter after crediting, as decimal text. */
  readonly data: { readonly credited: number; readonly tap_sum_5m: string };
  readonly error: null;
}

export interface SessionRejectedEvent {
  readonly seq: number;
  readonly action: 'session_rejected';
  readonly data: { readonly reason: string };
  /** The same reason as `data.reason`. */
  readonly error: string;
}

/** Raised by the SDK itself when the session's result could not be submitted. */
export interface SubmitSessionRootFailedEvent {
  readonly seq?: undefined;
  readonly action: 'submit_session_root';
  readonly data: null;
  readonly error: string;
}

/**
 * The session's event socket could not be opened, failed or closed before the session ended, or the
 * network refused the subscription. Raised once per socket; no more network events follow from it.
 */
export interface SubscriptionErrorEvent {
  readonly seq?: undefined;
  readonly action: 'subscription_error';
  readonly data: null;
  readonly error: string;
}

export type MinerEvent =
  | StatusUpdatedEvent
  | SessionAcceptedEvent
  | SessionRejectedEvent
  | SubmitSessionRootFailedEvent
  | SubscriptionErrorEvent;

export type MinerEventCallback = (event: MinerEvent) => void;

export class ResultOfGenMiningKeys {
  private constructor();
  free(): void;
  /** Public key, 64 lower-case hexadecimal digits. */
  readonly public: string;
  /** Secret key (the 32-byte Ed25519 seed), 64 lower-case hexadecimal digits. Never log it. */
  readonly secret: string;
}

export class MinerAccountData {
  private constructor();
  free(): void;
  readonly tap_sum: U64;
  /** Taps credited in the current short epoch; falls when the next one begins. */
  readonly tap_sum_5m: U64;
  /** Start of the current long epoch, Unix seconds. */
  readonly epoch_start: U64;
  /** Start of the current short epoch, Unix seconds. */
  readonly epoch_5m_start: U64;
}

/** Not produced by this network version; present for completeness of the binding surface. */
export class GraphqlBlockData {
  private constructor();
  free(): void;
}

export class Miner {
  private constructor();
  /**
   * Builds a miner; rejects with exit code 402 when `public_key` is not registered on the miner
   * contract for `app_id`, and with a network error when no endpoint answers.
   */
  static new(
    endpoints: readonly string[],
    app_id: string,
    address: MinerAddress,
    public_key: string,
    secret_key: string,
  ): Promise<Miner>;
  free(): void;
  /** True when the network lets a new session start now; false while one runs. */
  can_start(): Promise<boolean>;
  /**
   * Opens a session of `duration_ms` on the network and resolves once it runs; events follow through
   * `callback`. After `duration_ms` the SDK submits the signed session result by itself.
   * Rejects while another session of this miner is running (here or, exit code 60, elsewhere).
   */
  start(duration_ms: number, callback: MinerEventCallback): Promise<void>;
  /** Records one tap (32-bit integers). Throws while no session is computing or at the session's tap limit. */
  add_tap(x: number, y: number): void;
  /** Ends the running session (submitting the taps so far) and closes its event socket; no events follow. */
  stop(): Promise<void>;
  /** Claims the miner's accrued reward. */
  get_reward(): Promise<void>;
  get_miner_data(): Promise<MinerAccountData>;
}

export interface MultifactorData {
  free(): void;
  /** The wallet's on-chain address. */
  readonly address: string;
}

export interface MultifactorBalances {
  free(): void;
  /** Currency key → amount as decimal integer text; "1" is TORQ in units of 10^-9. */
  readonly wobbletgame: Readonly<Record<string, string>>;
}

export class Wallet {
  /**
   * @param archive_endpoints kept for configuration; queries go to `endpoints`, then `api_address`.
   * @param api_token sent as a bearer token when not null.
   * @param rate_limit most requests per second; null or 0 for no limit.
   */
  constructor(
    endpoints: readonly string[],
    archive_endpoints: readonly string[] | null,
    api_address: string | null,
    app_id: string | null,
    api_token: string | null,
    rate_limit: number | null,
  );
  free(): void;
  /** Resolves to undefined when no wallet of that name exists. */
  get_multifactor_data_by_name(name: string): Promise<MultifactorData | undefined>;
  get_multifactor_balances(params: { readonly multifactor_address: string }): Promise<MultifactorBalances>;
}

/** A fresh random key pair; throws a TypeError at once when the module is not initialised. */
export function gen_mining_keys(app_id: string): Promise<ResultOfGenMiningKeys>;

/** The headers' values that prove a wallet-scoped write to the application server. */
export interface WalletWriteProof {
  /** 64 hex digits: the mining key's public half (header "X-Tapquarry-Key"). */
  readonly public_key: string;
  /** Unix ms as decimal text, newer at every call (header "X-Tapquarry-Timestamp"). */
  readonly timestamp: string;
  /** 128 hex digits (header "X-Tapquarry-Signature"). */
  readonly signature: string;
}

/**
 * Signs method, target (path and query as sent), a digest of the body and a fresh timestamp with the
 * mining key. Throws a TypeError at once when the module is not initialised or an argument is malformed.
 */
export function sign_wallet_write(params: {
  readonly secret: string;
  readonly method: string;
  readonly target: string;
  readonly body?: string;
}): WalletWriteProof;

/** Rejects with a text containing "is not active" when the network has no active wallet of that name. */
export function get_miner_address_by_wallet_name(params: {
  readonly client_config: ClientConfig;
  readonly wallet_name: string;
}): Promise<MinerAddress>;

/** Resolves when `public_key` is registered on the miner for `app_id`; rejects with exit code 402 otherwise. */
export function ensure_mining_keys_propagated(params: {
  readonly client_config: ClientConfig;
  readonly address: MinerAddress;
  readonly public_key: string;
  readonly app_id: string;
}): Promise<void>;

/** The wasm module's exports, as the initialisers return them. */
export interface InitOutput {
  readonly memory: WebAssembly.Memory;
  readonly _initialize: () => void;
  readonly qs_alloc: (size: number) => number;
  readonly qs_free: (ptr: number, size: number) => void;
  readonly qs_keypair_from_seed: (seed32: number, pub32_out: number) => number;
  readonly qs_sign: (seed32: number, msg: number, msg_len: number, sig64_out: number) => number;
  readonly qs_verify: (pub32: number, msg: number, msg_len: number, sig64: number) => number;
  readonly qs_sha256: (msg: number, len: number, out32: number) => void;
  readonly qs_sha512: (msg: number, len: number, out64: number) => void;
  readonly qs_hmac_sha256: (key: number, key_len: number, msg: number, len: number, out32: number) => void;
  readonly qs_merkle_root: (taps: number, n: number, out32: number) => number;
  readonly qs_sign_session: (
    seed32: number, session_id: number, session_id_len: number, nonce: number, nonce_len: number,
    root32: number, sig64_out: number,
  ) => number;
  readonly qs_sign_claim: (
    seed32: number, address: number, address_len: number, timestamp: number, timestamp_len: number,
    sig64_out: number,
  ) => number;
  readonly qs_sign_start: (
    seed32: number, address: number, address_len: number, app_id: number, app_id_len: number,
    duration_ms: number, timestamp: number, timestamp_len: number, sig64_out: number,
  ) => number;
}

export type InitInput = RequestInfo | URL | Response | BufferSource | WebAssembly.Module;
export type SyncInitInput = BufferSource | WebAssembly.Module;

/** Instantiates the module synchronously (once; later calls return the same exports). */
export function initSync(module: { readonly module: SyncInitInput } | SyncInitInput): InitOutput;

/**
 * Instantiates the module (once; later calls return the same exports). Without an argument it fetches
 * quill_sdk_bg.wasm next to the script.
 */
export default function __wbg_init(
  module_or_path?: { readonly module_or_path: InitInput | Promise<InitInput> } | InitInput | Promise<InitInput>,
): Promise<InitOutput>;

/** The object the SDK loader gets when it evaluates the glue as a function body. */
export interface QuillSdkBindings {
  readonly GraphqlBlockData: typeof GraphqlBlockData;
  readonly Miner: typeof Miner;
  readonly MinerAccountData: typeof MinerAccountData;
  readonly ResultOfGenMiningKeys: typeof ResultOfGenMiningKeys;
  readonly Wallet: typeof Wallet;
  readonly ensure_mining_keys_propagated: typeof ensure_mining_keys_propagated;
  readonly gen_mining_keys: typeof gen_mining_keys;
  readonly get_miner_address_by_wallet_name: typeof get_miner_address_by_wallet_name;
  readonly sign_wallet_write: typeof sign_wallet_write;
  readonly initSync: typeof initSync;
  readonly default: typeof __wbg_init;
}
