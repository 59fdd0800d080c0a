// Session ends, retries and recovery start the next session, but the session engine that starts it
// sits above them: it registers itself here when it loads, so imports run one way.
type SessionStarter = (walletName: string) => void;

let starter: SessionStarter = () => {
  throw new Error('session engine not loaded');
};

export function setSessionStarter(start: SessionStarter): void {
  starter = start;
}

export function startNextSession(walletName: string): void {
  starter(walletName);
}
