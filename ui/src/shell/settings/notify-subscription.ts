import { useEffect, useRef, useState } from 'react';
import { getApiBase } from '../../base';
import { openExternal } from '../../desktop';
import { SoundEngine } from '../../base';

export type NotifyState = 'idle' | 'loading' | 'ready' | 'pg_missing' | 'error';

const READY_MS = 5000;

export type NotifyReply = { kind: 'pending' } | { kind: 'failed'; error: string } | { kind: 'link'; deeplink: string };

/** Asks the server for the chat bot's subscription link; 409 means the mining address is not registered yet. */
export async function requestNotifyLink(wallet: string): Promise<NotifyReply> {
  const reply = await fetch(`${getApiBase()}/miner/notify-token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ wallet }),
  });
  if (reply.status === 409) return { kind: 'pending' };
  const body = (await reply.json().catch(() => null)) as { error?: unknown; deeplink?: unknown } | null;
  if (!reply.ok) {
    const error = typeof body?.error === 'string' && body.error ? body.error : `HTTP ${reply.status}`;
    return { kind: 'failed', error };
  }
  if (typeof body?.deeplink !== 'string' || !body.deeplink) return { kind: 'failed', error: 'no_deeplink' };
  return { kind: 'link', deeplink: body.deeplink };
}

export function useNotifySubscription(wallet: string | undefined) {
  const [state, setState] = useState<NotifyState>('idle');
  const [error, setError] = useState('');
  const readyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => () => {
    if (readyTimer.current) clearTimeout(readyTimer.current);
  }, []);

  const subscribe = async () => {
    if (!wallet) return;
    // A new attempt owns the message: the last success's return to idle must not clear it.
    if (readyTimer.current) clearTimeout(readyTimer.current);
    readyTimer.current = null;
    setState('loading');
    setError('');
    try {
      const reply = await requestNotifyLink(wallet);
      if (reply.kind === 'pending') {
        setState('pg_missing');
      } else if (reply.kind === 'failed') {
        setError(reply.error);
        setState('error');
      } else {
        SoundEngine.play('uiClick');
        await openExternal(reply.deeplink);
        setState('ready');
        readyTimer.current = setTimeout(() => setState('idle'), READY_MS);
      }
    } catch (err) {
      console.error('[settings] notify-token failed:', err);
      setError(err instanceof Error ? err.message : String(err));
      setState('error');
    }
  };

  return { state, error, subscribe };
}
