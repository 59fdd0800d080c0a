const PATHS = {
  speaker: 'M4 9h3l4-4v14l-4-4H4z',
  waves: 'M15 9.5a3.5 3.5 0 0 1 0 5M17.5 7a7 7 0 0 1 0 10',
  cross: 'M15.5 9.5l5 5M20.5 9.5l-5 5',
  play: 'M8 5.5v13l10.5-6.5z',
  pause: 'M7 5h3.5v14H7zM13.5 5H17v14h-3.5z',
  previous: 'M7 6h2v12H7zM19 6v12l-8.5-6z',
  next: 'M15 6h2v12h-2zM5 6v12l8.5-6z',
};

function Icon({ d, filled }: { d: string[]; filled?: boolean }) {
  return (
    <svg className="music-icon" viewBox="0 0 24 24" width="20" height="20" aria-hidden="true">
      {d.map((path) => (
        <path
          key={path}
          d={path}
          fill={filled ? 'currentColor' : 'none'}
          stroke="currentColor"
          strokeWidth={filled ? 0 : 2}
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      ))}
    </svg>
  );
}

export function SpeakerIcon({ on }: { on: boolean }) {
  return (
    <svg className="music-icon" viewBox="0 0 24 24" width="20" height="20" aria-hidden="true">
      <path d={PATHS.speaker} fill="currentColor" />
      <path d={on ? PATHS.waves : PATHS.cross} fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}

export const PlayIcon = () => <Icon d={[PATHS.play]} filled />;
export const PauseIcon = () => <Icon d={[PATHS.pause]} filled />;
export const PreviousIcon = () => <Icon d={[PATHS.previous]} filled />;
export const NextIcon = () => <Icon d={[PATHS.next]} filled />;
