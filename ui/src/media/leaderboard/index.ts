export { LeaderboardView } from './leaderboard-view';
