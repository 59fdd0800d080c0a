import type { GameDownload } from '../types';
import { useGameText } from '../texts';

export function DownloadProgress({ download }: { download: GameDownload }) {
  const t = useGameText();
  const percent = Math.round(download.progress * 100);
  return (
    <div className="game-progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
      <div className="game-progress__track">
        <div className="game-progress__bar" style={{ width: `${percent}%` }} />
      </div>
      <span className="game-progress__label">{download.status === 'unpacking' ? t('unpacking') : `${percent}%`}</span>
    </div>
  );
}
