import { formatHoursLong, formatHoursShort, useHoursStore } from '../../mining';
import { useLocale, useT } from '../../base/i18n';
import { useCopyFlash } from '../../base/use-copy-flash';

/** The balance at a glance; a press copies it in words. */
export function HoursChip() {
  const t = useT();
  const locale = useLocale();
  const balance = useHoursStore((s) => s.balance);
  const whitelisted = useHoursStore((s) => s.isWhitelisted);
  const [copied, copy] = useCopyFlash();

  const label = formatHoursShort(balance, whitelisted, { hours: t('mining.hoursUnit'), minutes: t('mining.minutesUnit'), locale });
  return (
    <button type="button" className="hours-chip" title={t('hub.hoursChipTitle')} onClick={() => copy(formatHoursLong(balance, whitelisted))}>
      <span className="hours-chip-fuel" aria-hidden="true">⛽</span>
      <span className="hours-chip-value">{copied ? t('hub.copied') : label}</span>
    </button>
  );
}
