// Runs one game in a sandboxed frame and speaks the hub side of the game message protocol.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useAuthStore, useTorqleStore } from '../../account';
import { SoundEngine, getApiBase, trackEvent } from '../../base';
import { isDesktopHost } from '../../desktop';
import { HOURS_PER_GAME_MINUTE, apiService, useHoursStore } from '../../mining';
import { t as currentText, useLocaleStore } from '../../base/i18n';
import { markPlayed } from '../registry';
import { gameLocale, useGameText } from '../texts';
import type { GameCatalogEntry } from '../types';
import { readGameMessage, type GameMessage } from './game-messages';
import { useHubTheme } from './hub-theme';
import { createPlayClock } from './play-clock';
import { ResultCard, type MatchResult } from './result-card';
import './game-runner.css';

export const READY_TIMEOUT_MS = 15000;
/** Below this many minutes a play earns nothing (six seconds). */
const MIN_CREDIT_MINUTES = 0.1;
const RESULT_CARD_MIN_SECONDS = 6;

/**
 * Scripts and its own origin, nothing else. Inside the desktop host a game's "_blank" links must
 * reach the host, which hands every new-window request to the link opener and never opens a window;
 * WebKit drops them silently in a frame without allow-popups.
 */
export const frameSandbox = () =>
  isDesktopHost() ? 'allow-scripts allow-same-origin allow-popups' : 'allow-scripts allow-same-origin';

export interface GameRunnerProps {
  entryUrl: string;
  manifest: GameCatalogEntry;
  onClose: () => void;
}

type HubMessage = { type: string; payload?: Record<string, unknown> };

function emojiFor(score: number): string {
  if (score < 100) return '/emoji/happy.png';
  if (score < 1000) return '/emoji/congratulations.png';
  return '/emoji/wizard.png';
}

function frameLocation(frame: HTMLIFrameElement | null): string {
  try {
    const href = frame?.contentWindow?.location.href;
    return href ?? 'n/a';
  } catch (err) {
    return `cross-origin: ${String(err)}`;
  }
}

/** Hours go to the bank in the background: a failure must never reach the game. True when credited. */
function creditMinutes(minutes: number): boolean {
  const user = useAuthStore.getState().user;
  if (!user?.walletName || minutes < MIN_CREDIT_MINUTES) return false;
  useHoursStore
    .getState()
    .earn(user.walletName, minutes * HOURS_PER_GAME_MINUTE, 'game', user.minerAddress)
    .catch(() => {});
  return true;
}

export function GameRunner({ entryUrl, manifest, onClose }: GameRunnerProps) {
  const t = useGameText();
  const locale = gameLocale(useLocaleStore((s) => s.locale));
  const theme = useHubTheme();
  const frameRef = useRef<HTMLIFrameElement>(null);
  const entry = new URL(entryUrl, location.href);
  const targetOrigin = entry.origin;
  const heroUrl = `${targetOrigin}/games/${manifest.id}/hero.png`;

  const [ready, setReady] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [result, setResult] = useState<MatchResult | null>(null);
  // Set when the runner mounts (rendering stays free of clocks).
  const startedAt = useRef(0);
  // Time with the game ready and shown; a match end pays its minutes, closing pays what is left.
  const playClock = useRef(createPlayClock());
  const readyNow = useRef(false);

  // Fresh values for the message handler, which is installed once.
  const live = useRef({ locale, theme, manifest, onClose });
  useLayoutEffect(() => {
    live.current = { locale, theme, manifest, onClose };
  });

  const post = useCallback(
    (message: HubMessage) => frameRef.current?.contentWindow?.postMessage(message, targetOrigin),
    [targetOrigin],
  );
  const postTheme = useCallback(() => {
    const { id, tokens } = live.current.theme;
    post({ type: 'hub:theme', payload: { theme: id, themeId: id, tokens } });
  }, [post]);

  // Games play their effects at the hub's effect volume, and not at all while it is muted.
  const postSound = useCallback(() => {
    const { sfxVolume, masterVolume, muted } = SoundEngine.state;
    post({ type: 'hub:sound', payload: { volume: sfxVolume * masterVolume, muted } });
  }, [post]);

  const gameProps = useCallback(
    () => ({ game_id: live.current.manifest.id, game_version: live.current.manifest.version }),
    [],
  );

  /**
   * Pays the play time since the last paid moment, so that any number of calls pays each minute once:
   * the close actions, and the unmount that follows them or happens on its own (the shell removing
   * the runner, a development remount).
   */
  const payPlayTime = useCallback(() => {
    const minutes = playClock.current.unpaidMinutes();
    if (creditMinutes(minutes)) playClock.current.pay(minutes);
  }, []);

  const close = useCallback(() => {
    payPlayTime();
    live.current.onClose();
  }, [payPlayTime]);

  useEffect(() => {
    startedAt.current = Date.now();
    console.info('[GameRunner] mount', manifest.id, manifest.name, manifest.version, entryUrl);
    markPlayed(manifest.id);
    return payPlayTime;
    // One runner instance per game start.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (ready) return;
    const timer = setTimeout(() => {
      console.error('[GameRunner] game:ready timeout (15s)', manifest.id, entryUrl, frameLocation(frameRef.current));
      setLoadError('loadTimeout');
    }, READY_TIMEOUT_MS);
    return () => clearTimeout(timer);
  }, [ready, manifest.id, entryUrl]);

  useEffect(() => {
    const onMatchEnd = (m: Extract<GameMessage, { type: 'game:ended' }>) => {
      const sinceStart = (Date.now() - startedAt.current) / 1000;
      const seconds = m.duration > 0 ? m.duration : sinceStart;
      trackEvent('game_session_ended', {
        ...gameProps(),
        duration_s: Math.round(seconds),
        score: m.score,
        mode: m.mode,
      });
      // A game's own duration is believed only as far as the time it was ready and shown.
      const minutes = Math.min(seconds / 60, playClock.current.unpaidMinutes());
      const paid = creditMinutes(minutes);
      if (paid) playClock.current.pay(minutes);
      const score = m.score ?? 0;
      const user = useAuthStore.getState().user;
      if (user?.walletName && score > 0) {
        const streak = useAuthStore.getState().streak?.currentDays ?? 0;
        apiService.submitScore({ walletName: user.walletName, totalTaps: score, streak, sessionTaps: score }).catch(() => {});
      }
      if (score > 0) {
        try {
          useTorqleStore.getState().recordMatchReward(score, m.mode ?? 'classic');
        } catch {
          // the ledger is a bonus; the match stands without it
        }
      }
      if (seconds >= RESULT_CARD_MIN_SECONDS) {
        setResult({ score, hours: paid ? minutes * HOURS_PER_GAME_MINUTE : 0, emoji: emojiFor(score) });
      }
    };

    const handle = (m: GameMessage) => {
      const walletName = useAuthStore.getState().user?.walletName ?? '';
      switch (m.type) {
        case 'game:ready':
          setReady(true);
          setLoadError(null);
          startedAt.current = Date.now();
          readyNow.current = true;
          playClock.current.run(!document.hidden);
          trackEvent('game_session_started', gameProps());
          postTheme();
          postSound();
          if (walletName) post({ type: 'hub:wallet', payload: { walletName, apiBase: getApiBase() } });
          break;
        case 'game:ended':
          onMatchEnd(m);
          break;
        case 'game:duel-wager': {
          let ok: boolean;
          try {
            ok = useTorqleStore.getState().recordDuelWager(m.amount, m.duelId ?? 'pending');
          } catch {
            return;
          }
          post({ type: 'hub:wager-result', payload: { ok } });
          break;
        }
        case 'game:duel-result':
          if (m.won) useTorqleStore.getState().earn('duel_win', 2 * m.wager, currentText('ledger.duelWin'));
          break;
        case 'game:exit':
          trackEvent('game_session_exited', {
            ...gameProps(),
            duration_s: Math.round((Date.now() - startedAt.current) / 1000),
          });
          close();
          break;
        case 'game:request-wallet':
          post({ type: 'hub:wallet', payload: { walletName, apiBase: getApiBase(), locale: live.current.locale } });
          break;
        case 'game:request-locale':
          post({ type: 'hub:locale', payload: { locale: live.current.locale } });
          break;
        case 'game:request-theme':
          postTheme();
          break;
        case 'game:booster-used':
          trackEvent('game_booster_used', { ...gameProps(), booster_id: m.boosterId, level: m.level, mode: m.mode });
          break;
        case 'game:submit-score': {
          // The game names one of its own lists; the hub posts as the wallet's owner, since games never
          // hold the mining key. Play-only users are not ranked, so nothing is sent for them.
          const user = useAuthStore.getState().user;
          if (!user?.walletName || user.isGuest || !m.path.startsWith(`/${live.current.manifest.id}/`)) break;
          void apiService.submitBoardScore(m.path, user.walletName, m.score);
          break;
        }
      }
    };

    const onMessage = (event: MessageEvent) => {
      const frameWindow = frameRef.current?.contentWindow;
      if (!frameWindow || event.source !== frameWindow || event.origin !== targetOrigin) return;
      const message = readGameMessage(event.data);
      if (message) handle(message);
    };
    const onVisibility = () => {
      playClock.current.run(readyNow.current && !document.hidden);
      post({ type: document.hidden ? 'hub:pause' : 'hub:resume' });
    };
    window.addEventListener('message', onMessage);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('message', onMessage);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [post, postTheme, postSound, gameProps, close, targetOrigin]);

  // Once ready, and on every later change, the game follows the hub's theme and language.
  useEffect(() => {
    if (ready) postTheme();
  }, [ready, theme.id, theme.tokens, postTheme]);
  useEffect(() => {
    if (ready) post({ type: 'hub:locale', payload: { locale } });
  }, [ready, locale, post]);
  useEffect(() => (ready ? SoundEngine.onSfxVolumeChange(postSound) : undefined), [ready, postSound]);

  const onHeaderClose = () => {
    trackEvent('game_session_exited', {
      ...gameProps(),
      duration_s: Math.round((Date.now() - startedAt.current) / 1000),
      trigger: 'header_close',
    });
    close();
  };

  return (
    <div className="game-runner" data-screen="game-runner" data-game-id={manifest.id} data-ready={ready}>
      <header className="game-runner__header">
        <span className="game-runner__title">{manifest.name}</span>
        <button type="button" className="game-runner__close" onClick={onHeaderClose}>
          {t('close')}
        </button>
      </header>
      <div className="game-runner__stage">
        <iframe
          ref={frameRef}
          className="game-runner__frame"
          src={entryUrl}
          title={manifest.name}
          sandbox={frameSandbox()}
          allow="autoplay"
          onLoad={() => console.info('[GameRunner] iframe onLoad', entryUrl)}
          onError={(event) => {
            console.error('[GameRunner] iframe onError', entryUrl, event);
            setLoadError('frameError');
          }}
        />
        {!ready && (
          <div className="game-runner__cover" data-state={loadError ? 'error' : 'loading'}>
            <img className="game-runner__hero" src={heroUrl} alt="" aria-hidden="true" />
            <div className="game-runner__cover-body">
              {loadError ? (
                <>
                  <p className="game-runner__error" role="alert">
                    {t(loadError === 'frameError' ? 'frameError' : 'loadTimeout')}
                  </p>
                  <button type="button" className="game-runner__button" onClick={close}>
                    {t('backToGames')}
                  </button>
                </>
              ) : (
                <>
                  <span className="game-runner__spinner" aria-hidden="true" />
                  <strong className="game-runner__name">{manifest.name}</strong>
                  <span className="game-runner__loading">{t('loading')}</span>
                </>
              )}
            </div>
          </div>
        )}
        {result && (
          <ResultCard
            result={result}
            onContinue={() => setResult(null)}
            onBackToHub={() => {
              setResult(null);
              close();
            }}
          />
        )}
      </div>
    </div>
  );
}
