import { safeGetItem, safeSetItem } from '../../base';
import { listenWindowHidden } from '../../desktop';
import { BUILT_IN_PACK, listAudioFiles, resolveGameFileUrl, resolveMusicTrackUrl } from './music-files';
import { isMusicEnabled, notifyPlayingChange, onMusicEnabledChange, registerLoadedPlayer, setMusicEnabled } from './music-switch';

export { LS_MUSIC_ENABLED } from './music-switch';
export const LS_MUSIC_DOWNLOADED = 'musicDownloaded';
export const BUILT_IN_TRACKS = ['track-1.mp3', 'track-2.mp3', 'track-3.mp3', 'track-4.mp3', 'track-5.mp3'] as const;
export const FADE_MS = 800;
const START_REST_VOLUME = 0.35;
const ARTIST_PROBE_COUNT = 8;

// One sample of silence: playing it inside a user gesture lets a later, awaited start through autoplay rules.
const SILENT_WAV =
  'data:audio/wav;base64,UklGRiYAAABXQVZFZm10IBAAAAABAAEAQB8AAIA+AAACABAAZGF0YQIAAAAAAA==';

export type NextTrackHandler = () => void | Promise<void>;

export interface MusicPlayerDeps {
  createElement(src: string): HTMLAudioElement;
  requestFrame(callback: (now: number) => void): number;
  cancelFrame(handle: number): void;
  now(): number;
  fetch: typeof fetch;
  /** Calls back with true when the window is hidden (minimised, closed to the tray) and false when shown. */
  watchWindow(onHidden: (hidden: boolean) => void): void;
}

const browserDeps: MusicPlayerDeps = {
  createElement: (src) => new Audio(src),
  requestFrame: (cb) => requestAnimationFrame(cb),
  cancelFrame: (h) => cancelAnimationFrame(h),
  now: () => performance.now(),
  fetch: (...args) => fetch(...args),
  watchWindow(onHidden) {
    if (typeof document === 'undefined') return;
    document.addEventListener('visibilitychange', () => onHidden(document.hidden));
    // The host says so as well when it closes the window to the tray; the window's return may then
    // show only as focus.
    void listenWindowHidden(() => onHidden(true));
    window.addEventListener('focus', () => onHidden(document.hidden));
  },
};

/** Ease in-out: 2p² up to half way, then −1 + (4 − 2p)p. */
export function easeInOut(p: number): number {
  return p < 0.5 ? 2 * p * p : -1 + (4 - 2 * p) * p;
}

/** Background music through one media element, shared by every control on the page. */
export class MusicPlayer {
  private element: HTMLAudioElement | null = null;
  private source = '';
  private track = '';
  private pack = BUILT_IN_PACK;
  private playing = false;
  private restVolume = START_REST_VOLUME;
  private fadeHandle: number | null = null;
  private fadeTarget: number | null = null;
  /** Paused because the window went away; plays again when it comes back. */
  private heldByWindow = false;
  private nextTrackHandler: NextTrackHandler | null = null;
  private readonly onEnded = () => this.handleEnded();

  constructor(private readonly deps: MusicPlayerDeps = browserDeps) {
    // Music follows the window, like the games: a hidden window is silent, and no track ends unheard.
    deps.watchWindow((hidden) => (hidden ? this.holdForWindow() : this.releaseForWindow()));
  }

  isMusicEnabled(): boolean {
    return isMusicEnabled();
  }

  isMusicDownloaded(): boolean {
    return safeGetItem(LS_MUSIC_DOWNLOADED) === 'true';
  }

  isMusicPlaying(): boolean {
    return this.playing && !!this.element && !this.element.paused;
  }

  get currentTrack(): string {
    return this.track;
  }

  get currentPack(): string {
    return this.pack;
  }

  setCurrentTrack(file: string): void {
    this.track = file;
  }

  setCurrentPack(packId: string): void {
    this.pack = packId;
  }

  /** The volume fades aim at; exposed for the settings and tests. */
  get restingVolume(): number {
    return this.restVolume;
  }

  onMusicEnabledChange(listener: (enabled: boolean) => void): () => void {
    return onMusicEnabledChange(listener);
  }

  setNextTrackHandler(handler: NextTrackHandler | null): void {
    this.nextTrackHandler = handler;
  }

  /**
   * Starts a track and switches music on. A start that only continues the music (the next track after
   * one ended) never switches it on: a mute pressed while that track was being fetched holds.
   */
  async startTrack(address?: string, { continuing = false }: { continuing?: boolean } = {}): Promise<void> {
    safeSetItem(LS_MUSIC_DOWNLOADED, 'true');
    if (!continuing) setMusicEnabled(true);
    const src = address ?? this.source;
    if (!src) return;
    const element = this.elementFor(src);
    if (!this.isMusicEnabled()) return; // the track waits, current, for the next unmute
    try {
      await element.play();
    } catch {
      return; // refused (autoplay, missing file): the controls show the stopped state
    }
    if (element !== this.element) return;
    this.setPlaying(true);
    this.fadeTo(this.restVolume, FADE_MS);
  }

  setMusicMuted(muted: boolean): void {
    setMusicEnabled(!muted);
    const element = this.element;
    if (!element || !this.isMusicDownloaded()) return;
    this.heldByWindow = false;
    if (muted) {
      // A fade still running aims at the volume the user had; its passing level is not one.
      const target = this.fadeTarget;
      this.cancelFade();
      if (target !== null && target > 0) this.restVolume = target;
      else if (element.volume > 0) this.restVolume = element.volume;
      element.pause();
      this.setPlaying(false);
      return;
    }
    this.playFromSilence(element);
  }

  /** Sign-out: the session's music ends, its element is let go, the next session starts from the top. */
  stop(): void {
    this.heldByWindow = false;
    this.cancelFade();
    this.retireElement();
    this.source = '';
    this.track = '';
    this.pack = BUILT_IN_PACK;
  }

  private playFromSilence(element: HTMLAudioElement): void {
    element.volume = 0;
    element
      .play()
      .then(() => {
        if (element !== this.element) return;
        this.setPlaying(true);
        this.fadeTo(this.restVolume, FADE_MS);
      })
      .catch(() => {});
  }

  private holdForWindow(): void {
    const element = this.element;
    if (!element || !this.isMusicPlaying()) return;
    const target = this.fadeTarget;
    this.cancelFade();
    if (target !== null && target > 0) this.restVolume = target;
    else if (element.volume > 0) this.restVolume = element.volume;
    element.pause();
    this.setPlaying(false);
    this.heldByWindow = true;
  }

  private releaseForWindow(): void {
    if (!this.heldByWindow) return;
    this.heldByWindow = false;
    const element = this.element;
    if (element && this.isMusicEnabled()) this.playFromSilence(element);
  }

  private setPlaying(playing: boolean): void {
    if (this.playing === playing) return;
    this.playing = playing;
    notifyPlayingChange();
  }

  primeMusic(): void {
    if (this.element && this.source) return;
    const element = this.elementFor(SILENT_WAV);
    element.volume = 0;
    element.play().catch(() => {});
  }

  async playPackFirstTrack(packId: string): Promise<void> {
    try {
      let files = await listAudioFiles(packId);
      if (files.length === 0) files = await this.probeServedTracks(packId);
      const first = files[0];
      if (!first) return;
      this.pack = packId;
      this.track = first;
      await this.startTrack(await resolveGameFileUrl(packId, first));
      this.setMusicMuted(false);
    } catch {
      // nothing to play
    }
  }

  private async probeServedTracks(packId: string): Promise<string[]> {
    const names = Array.from({ length: ARTIST_PROBE_COUNT }, (_, i) => `track-${i + 1}.mp3`);
    const answers = await Promise.all(
      names.map(async (name) => {
        try {
          const reply = await this.deps.fetch(`/game-files/${packId}/${name}`, { method: 'HEAD', cache: 'no-store' });
          return reply.ok && (reply.headers.get('content-type') ?? '').startsWith('audio/');
        } catch {
          return false;
        }
      }),
    );
    return names.filter((_, i) => answers[i]);
  }

  private elementFor(src: string): HTMLAudioElement {
    if (this.element && src === this.source) return this.element;
    this.retireElement();
    const element = this.deps.createElement(src);
    element.preload = 'auto';
    element.loop = false;
    element.volume = 0;
    element.addEventListener('ended', this.onEnded);
    this.element = element;
    this.source = src;
    return element;
  }

  private retireElement(): void {
    const old = this.element;
    if (!old) return;
    old.removeEventListener('ended', this.onEnded);
    old.pause();
    old.currentTime = 0;
    old.volume = 0;
    old.removeAttribute('src');
    old.load();
    this.element = null;
    this.setPlaying(false);
  }

  private cancelFade(): void {
    if (this.fadeHandle !== null) this.deps.cancelFrame(this.fadeHandle);
    this.fadeHandle = null;
    this.fadeTarget = null;
  }

  private fadeTo(target: number, durationMs: number): void {
    this.cancelFade();
    const element = this.element;
    if (!element) return;
    const start = element.volume;
    const startedAt = this.deps.now();
    this.fadeTarget = target;
    const step = () => {
      if (element !== this.element) {
        this.fadeHandle = null;
        this.fadeTarget = null;
        return;
      }
      const p = Math.min(1, (this.deps.now() - startedAt) / durationMs);
      element.volume = p >= 1 ? target : start + (target - start) * easeInOut(p);
      this.fadeHandle = p >= 1 ? null : this.deps.requestFrame(step);
      if (p >= 1) this.fadeTarget = null;
    };
    this.fadeHandle = this.deps.requestFrame(step);
  }

  private handleEnded(): void {
    this.setPlaying(false);
    if (this.nextTrackHandler) {
      Promise.resolve()
        .then(() => this.nextTrackHandler?.())
        .catch(() => {});
      return;
    }
    void this.playNextBuiltIn();
  }

  /** Default rule: the next built-in track on the same element, whatever pack was playing. */
  private async playNextBuiltIn(): Promise<void> {
    const index = (BUILT_IN_TRACKS as readonly string[]).indexOf(this.track);
    const next = BUILT_IN_TRACKS[(index + 1) % BUILT_IN_TRACKS.length];
    this.track = next;
    this.pack = BUILT_IN_PACK;
    const element = this.element;
    if (!element) return;
    try {
      const src = await resolveMusicTrackUrl(next);
      if (element !== this.element) return;
      element.src = src;
      this.source = src;
      element.load();
      if (!this.isMusicEnabled()) return; // muted while the next track was fetched
      await element.play();
      if (element === this.element) this.setPlaying(true);
    } catch {
      // the next start or control press picks up from here
    }
  }
}

export const musicPlayer = new MusicPlayer();
registerLoadedPlayer(musicPlayer);
