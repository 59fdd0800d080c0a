import { apiService, type DailyLoginResult, useHoursStore } from '../../mining';
import { toast } from '../../base/toasts';
import { fill, t as currentText } from '../../base/i18n';
import { themeLink } from './theme-link';

/** The login bonus toast, in the reader's language. */
export function loginBonusText(r: DailyLoginResult, t: (key: string) => string = currentText): string {
  const values = { streak: r.miningStreak, hours: r.bonusHours };
  if (r.isMilestone) {
    return fill(t('hub.loginMilestone'), values) + (r.unlockedThemes.length > 0 ? t('hub.loginNewSkin') : '');
  }
  return fill(t('hub.loginBonus'), values);
}

/** Claims the daily log-in bonus: streak and themes always, toast and balance when hours were granted. */
export async function claimLoginBonus(walletName: string): Promise<void> {
  try {
    const r = await apiService.dailyLogin(walletName);
    if (!r.ok) return;
    themeLink.setStreak(r.miningStreak);
    for (const id of r.unlockedThemes) themeLink.unlockTheme(id);
    if (!r.alreadyClaimedToday && r.bonusHours > 0) {
      toast.success(loginBonusText(r));
      if (typeof r.balance === 'number') useHoursStore.setState({ balance: r.balance });
    }
  } catch (err) {
    console.error('[App] dailyLogin failed:', err);
  }
}
