import { apiService, type DailyLoginResult, useHoursStore } from '../../mining';
import { toast } from '../../base/toasts';
import { themeLink } from './theme-link';

/** The login bonus toast; these texts exist in Russian only. */
export function loginBonusText(r: DailyLoginResult): string {
  if (r.isMilestone) {
    return `🎉 ${r.miningStreak}-дневный стрик! +${r.bonusHours}h${r.unlockedThemes.length > 0 ? ' и новый скин!' : ''}`;
  }
  return `+${r.bonusHours}h за вход (стрик: ${r.miningStreak}d)`;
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
