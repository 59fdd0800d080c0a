import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type DailyLoginResult, apiService, useHoursStore } from '../../mining';
import { useToastStore } from '../../base/toasts';
import { translate } from '../../base/i18n';
import { claimLoginBonus, loginBonusText } from './login-bonus';
import { themeLink } from './theme-link';

const reply = (over: Partial<DailyLoginResult>): DailyLoginResult => ({
  ok: true,
  alreadyClaimedToday: false,
  miningStreak: 3,
  bonusHours: 2,
  unlockedThemes: [],
  isMilestone: false,
  ...over,
});

beforeEach(() => {
  useToastStore.setState({ toasts: [] });
  useHoursStore.setState({ balance: 1 });
  vi.restoreAllMocks();
});

describe('login bonus', () => {
  it.each([
    ['ru', reply({}), '+2h за вход (стрик: 3d)'],
    ['ru', reply({ isMilestone: true, miningStreak: 7, bonusHours: 5 }), '🎉 7-дневный стрик! +5h'],
    ['ru', reply({ isMilestone: true, miningStreak: 7, bonusHours: 5, unlockedThemes: ['ember'] }), '🎉 7-дневный стрик! +5h и новый скин!'],
    ['en', reply({}), '+2h for logging in (streak: 3d)'],
    ['en', reply({ isMilestone: true, miningStreak: 7, bonusHours: 5, unlockedThemes: ['ember'] }), '🎉 7-day streak! +5h and a new skin!'],
  ])('toast text in %s %#', (locale, r, text) => {
    expect(loginBonusText(r, (key) => translate(locale, key))).toBe(text);
  });

  it('grants: streak, themes, toast and balance', async () => {
    const streak = vi.spyOn(themeLink, 'setStreak');
    const unlock = vi.spyOn(themeLink, 'unlockTheme');
    vi.spyOn(apiService, 'dailyLogin').mockResolvedValue(reply({ unlockedThemes: ['ember'], balance: 9.5 }));
    await claimLoginBonus('alice');
    expect(streak).toHaveBeenCalledWith(3);
    expect(unlock).toHaveBeenCalledWith('ember');
    expect(useToastStore.getState().toasts.map((t) => [t.type, t.message])).toEqual([['success', '+2h for logging in (streak: 3d)']]);
    expect(useHoursStore.getState().balance).toBe(9.5);
  });

  it.each([
    ['already claimed', reply({ alreadyClaimedToday: true, balance: 9 }), true],
    ['no hours', reply({ bonusHours: 0, balance: 9 }), true],
    ['refused', reply({ ok: false, balance: 9 }), false],
  ])('%s: no toast, balance kept', async (_name, r, streakSet) => {
    const streak = vi.spyOn(themeLink, 'setStreak');
    vi.spyOn(apiService, 'dailyLogin').mockResolvedValue(r);
    await claimLoginBonus('alice');
    expect(useToastStore.getState().toasts).toEqual([]);
    expect(useHoursStore.getState().balance).toBe(1);
    expect(streak).toHaveBeenCalledTimes(streakSet ? 1 : 0);
  });

  it('logs a thrown error and changes nothing', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(apiService, 'dailyLogin').mockRejectedValue(new Error('boom'));
    await claimLoginBonus('alice');
    expect(error).toHaveBeenCalledWith('[App] dailyLogin failed:', expect.any(Error));
    expect(useToastStore.getState().toasts).toEqual([]);
  });
});
