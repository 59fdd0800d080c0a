import { useEffect, useState } from 'react';
import { copyText } from '../../account/sign-in';
import { formatHoursLong, formatHoursShort, useHoursStore } from '../../mining';
import { useT } from '../i18n';

const COPIED_MS = 1500;

/** The balance at a glance; a press copies it in words. */
export function HoursChip() {
  const t = useT();
  const balance = useHoursStore((s) => s.balance);
  const whitelisted = useHoursStore((s) => s.isWhitelisted);
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const label = formatHoursShort(balance, whitelisted, { hours: t('mining.hoursUnit'), minutes: t('mining.minutesUnit') });
  const onCopy = () => {
    copyText(formatHoursLong(balance, whitelisted))
      .then(() => setCopied(true))
      .catch((err: unknown) => console.warn('[App] copy failed:', err));
  };

  return (
    <button type="button" className="hours-chip" title="Copy hours balance" onClick={onCopy}>
      <span className="hours-chip-fuel" aria-hidden="true">⛽</span>
      <span className="hours-chip-value">{copied ? '✓ copied' : label}</span>
    </button>
  );
}
