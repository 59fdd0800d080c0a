// A game served from another origin than the hub keeps its saves where the hub cannot reach them. Before
// its files go, the hub opens the game's page hidden with ?forget=1 (the game kit then removes its own
// keys and answers "game:forgotten") and waits a moment for the answer.

export const FORGET_WAIT_MS = 2500;

/** True when the game said it forgot; false when it did not answer in time (or needs no frame). */
export function forgetInGameOrigin(entryUrl: string, waitMs = FORGET_WAIT_MS): Promise<boolean> {
  const entry = new URL(entryUrl, location.href);
  if (entry.origin === location.origin) return Promise.resolve(false); // the hub's own sweep reaches it
  entry.searchParams.set('forget', '1');
  const frame = document.createElement('iframe');
  frame.hidden = true;
  frame.setAttribute('sandbox', 'allow-scripts allow-same-origin');
  frame.src = entry.href;
  return new Promise((resolve) => {
    const done = (forgot: boolean) => {
      clearTimeout(timer);
      window.removeEventListener('message', onMessage);
      frame.remove();
      resolve(forgot);
    };
    const onMessage = (event: MessageEvent) => {
      const data = event.data as { type?: unknown } | null;
      if (event.source === frame.contentWindow && event.origin === entry.origin && data?.type === 'game:forgotten') done(true);
    };
    const timer = setTimeout(() => done(false), waitMs);
    window.addEventListener('message', onMessage);
    document.body.appendChild(frame);
  });
}
