// Card Table: no-limit hold'em against three to five computer players. A table lasts until the player
// has every chip or none (or leaves); the blinds rise every ten hands. The board counts hands played.
import { chipRow, hitBox, roundedRect, text, wrapLines } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { legalActions, nextButton, potTotal } from './betting.js';
import { advance, DECK, dealHand, playAction, waitingToAdvance } from './hand.js';
import { chooseAction, STYLES } from './players.js';
import { CATEGORIES, evaluateHand } from './rules.js';
import {
  betSpot, cardSpot, CENTRE, drawBet, drawButton, drawCard, drawDealer, drawFelt, drawSeat, feltColours, PLAYER_SPOT, SEAT_BOX, SEAT_SPOTS, VIEW,
} from './view.js';

const START_STACK = 1000;
const BLINDS = [[10, 20], [15, 30], [25, 50], [50, 100], [75, 150], [100, 200], [150, 300], [250, 500], [400, 800], [600, 1200], [1000, 2000]];
const HANDS_PER_LEVEL = 10;
const OPPONENT_CHOICES = [3, 4, 5];
const AUTOPLAY_HANDS = 12; // automatic play leaves the table after this many hands
const THINK_S = 0.75;
const THINK_WATCHING_S = 0.4; // quicker once the player is out of the hand
const STREET_S = 0.7;
const SHOWDOWN_S = 3.2;
const FOLD_WIN_S = 1.5;
const CLOSE_S = 2.2;
const DEAL_S = 0.25; // a dealt card slides in
const PRESETS = [['min', 0], ['halfPot', 0.5], ['pot', 1], ['max', Infinity]]; // raise sizes as parts of the pot
// Keys by letter (the kit gives the same letters on a Russian layout).
const KEYS = { f: 'fold', c: 'call', r: 'raise', a: 'all-in', l: 'leave' };
const HISTORY_KEPT = 40;
const HISTORY_SHOWN = 12;

const categoryKey = (value) => (value[0] === 8 && value[1] === 14 ? 'royal' : CATEGORIES[value[0]]);

runGame({
  id: 'card-table',
  mode: 'nlhe',
  leaderboard: '/card-table/leaderboard/by-hands',
  texts: {
    en: {
      title: 'Card Table',
      goal: 'No-limit hold’em against the computer. Blinds rise every 10 hands; the table ends when one of you has every chip. Keys: F fold, C check/call, R raise, A all-in, H hand history.',
      history: 'History', historyTitle: 'Hands at this table', noHands: 'No hand finished yet', historyLine: '#{n}  {line}', yourChips: 'you {change}',
      over: 'Hands played',
      you: 'You', name1: 'Ada', name2: 'Boris', name3: 'Clara', name4: 'Dmitri', name5: 'Elena',
      opponents: 'Opponents', setupLine: 'Stacks {stack} · blinds {small}/{big}, rising every {n} hands', deal: 'Deal',
      fold: 'Fold', check: 'Check', call: 'Call', bet: 'Bet', raise: 'Raise', raiseTo: 'Raise to', 'all-in': 'All-in',
      min: 'Min', halfPot: '½ pot', pot: 'Pot', max: 'Max', leave: 'Leave',
      potLine: 'Pot {n}', yourTurn: 'Your turn', toCall: '{n} to call', thinking: '{name} is thinking…',
      wins: '{name} wins {n}', youWin: 'You win {n}', split: 'Split pot, {n} each', withHand: '{line} · {hand}',
      out: 'Out', bust: 'You are out of chips', tableWon: 'You won the table!', left: 'You left the table',
      hand: 'Hand {n} · blinds {small}/{big}',
      'high-card': 'High card', pair: 'Pair', 'two-pair': 'Two pair', 'three-of-a-kind': 'Three of a kind', straight: 'Straight',
      flush: 'Flush', 'full-house': 'Full house', 'four-of-a-kind': 'Four of a kind', 'straight-flush': 'Straight flush', royal: 'Royal flush',
    },
    ru: {
      title: 'Покер',
      goal: 'Безлимитный холдем против компьютера. Блайнды растут каждые 10 раздач; стол доигрывается, пока все фишки не окажутся у одного. Клавиши: F — фолд, C — чек/колл, R — рейз, A — ва-банк, H — история раздач.',
      history: 'История', historyTitle: 'Раздачи за этим столом', noHands: 'Ни одна раздача ещё не закончена', historyLine: '№{n}  {line}', yourChips: 'вы {change}',
      over: 'Сыграно раздач',
      you: 'Вы', name1: 'Ада', name2: 'Борис', name3: 'Клара', name4: 'Дмитрий', name5: 'Елена',
      opponents: 'Соперники', setupLine: 'Стек {stack} · блайнды {small}/{big}, растут каждые {n} раздач', deal: 'Раздать',
      fold: 'Фолд', check: 'Чек', call: 'Колл', bet: 'Бет', raise: 'Рейз', raiseTo: 'Рейз до', 'all-in': 'Ва-банк',
      min: 'Мин', halfPot: '½ банка', pot: 'Банк', max: 'Макс', leave: 'Уйти',
      potLine: 'Банк {n}', yourTurn: 'Ваш ход', toCall: 'колл {n}', thinking: '{name} думает…',
      wins: '{name} выигрывает {n}', youWin: 'Вы выиграли {n}', split: 'Банк поделён, по {n}', withHand: '{line} · {hand}',
      out: 'Выбыл', bust: 'У вас кончились фишки', tableWon: 'Все фишки ваши!', left: 'Вы ушли из-за стола',
      hand: 'Раздача {n} · блайнды {small}/{big}',
      'high-card': 'Старшая карта', pair: 'Пара', 'two-pair': 'Две пары', 'three-of-a-kind': 'Тройка', straight: 'Стрит',
      flush: 'Флеш', 'full-house': 'Фулл-хаус', 'four-of-a-kind': 'Каре', 'straight-flush': 'Стрит-флеш', royal: 'Роял-флеш',
    },
  },
  createRound(ctx) {
    let phase = 'setup'; // 'setup' | 'play' | 'closed'
    let opponents = 4;
    let players = []; // [{ name, style }], the player first
    let stacks = [];
    let button = 0;
    let handsPlayed = 0;
    let hand = null;
    let said = []; // what each seat did last on this street ('call', 'raise', …)
    let raiseTo = 0;
    let dealtAt = { holes: 0, board: [] }; // game time each card appeared, for the deal's slide
    let banner = null; // { key, vars, colour } over the action row
    let waiting = 0; // id of the scheduled step (0: none); a newer step or a skip makes older ones void
    let lastId = 0;
    let view = { scale: 1, x: 0, y: 0 };
    let boxes = { chips: [], deal: null, leave: null, history: null, presets: [], minus: null, plus: null, track: null, actions: {} };
    let dragging = false;
    const history = []; // the table's finished hands, newest last: { n, line, hand, change }
    let showHistory = false;
    let stackAtDeal = 0;

    const name = (seat) => ctx.t(players[seat].name);
    const colourOf = (token) => () => ctx.colours[token]; // read when drawn: the theme may change
    const blinds = () => BLINDS[Math.min(BLINDS.length - 1, Math.floor((handsPlayed - 1) / HANDS_PER_LEVEL))];
    const spotOf = (seat) => (seat === 0 ? PLAYER_SPOT : SEAT_SPOTS[opponents][seat - 1]);
    const myTurn = () => phase === 'play' && hand && !hand.result && hand.betting.toAct === 0 && !waiting;

    function later(seconds, fn) {
      const id = ++lastId;
      waiting = id;
      ctx.after(seconds, () => {
        if (waiting !== id) return;
        waiting = 0;
        fn();
      });
    }

    function sitDown(count) {
      opponents = count;
      const computers = Array.from({ length: count }, (_, i) => ({ name: `name${i + 1}`, style: STYLES[ctx.random.next() < 0.5 ? 'steady' : 'bold'] }));
      players = [{ name: 'you', style: null }, ...computers];
      stacks = players.map(() => START_STACK);
      button = ctx.random.int(players.length);
      phase = 'play';
      dealNext();
    }

    function dealNext() {
      waiting = 0;
      if (stacks[0] === 0) return closeTable('bust', colourOf('hot'));
      if (stacks.every((chips, seat) => seat === 0 || chips === 0)) return closeTable('tableWon', colourOf('accent'));
      if (ctx.autoplay && handsPlayed >= AUTOPLAY_HANDS) return closeTable('left', colourOf('ink'));
      if (handsPlayed > 0) button = nextButton(stacks, button);
      handsPlayed += 1;
      const [small, big] = blinds();
      stackAtDeal = stacks[0];
      hand = dealHand({ stacks, button, smallBlind: small, bigBlind: big, deck: ctx.random.shuffle([...DECK]) });
      ctx.sound('tap');
      said = players.map(() => null);
      dealtAt = { holes: ctx.time, board: [] };
      banner = null;
      ctx.setScore(handsPlayed);
      ctx.setInfo('hand', { n: handsPlayed, small, big });
      proceed();
    }

    // Whatever comes next in the hand: the next street, a computer's action, the payout, or the player.
    function proceed() {
      if (hand.result) return payOut();
      if (waitingToAdvance(hand)) {
        return later(STREET_S, () => {
          hand = advance(hand);
          while (dealtAt.board.length < hand.board.length) dealtAt.board.push(ctx.time);
          said = said.map(() => null);
          proceed();
        });
      }
      const seat = hand.betting.toAct;
      if (seat === 0 && !ctx.autoplay) {
        raiseTo = legalActions(hand.betting).raise?.min ?? 0;
        return;
      }
      const style = seat === 0 ? STYLES.steady : players[seat].style;
      const inHand = !hand.betting.seats[0].folded && !hand.betting.seats[0].out;
      later(inHand ? THINK_S : THINK_WATCHING_S, () => play(chooseAction(hand.betting, hand.holes[seat], hand.board, style, ctx.random)));
    }

    function play(action) {
      hand = playAction(hand, action);
      const last = hand.betting.lastAction;
      said[last.seat] = last.type;
      ctx.sound(last.type === 'fold' ? 'miss' : last.type === 'check' ? 'tap' : 'place');
      proceed();
    }

    function payOut() {
      const { result } = hand;
      stacks = result.stacks;
      // The banner names the seat that won the most beyond its own uncalled bet.
      const net = result.won.map((won, seat) => won - result.returned[seat]);
      const top = net.indexOf(Math.max(...net));
      const split = net.filter((n) => n === net[top]).length > 1;
      let line = top === 0 ? { key: 'youWin', vars: { n: net[top] } } : { key: 'wins', vars: { name: players[top].name, n: net[top] } };
      if (split) line = { key: 'split', vars: { n: net[top] } };
      const value = result.values[top];
      banner = { ...line, hand: value ? categoryKey(value) : '', colour: colourOf(top === 0 ? 'accent' : 'ink'), seat: top };
      history.push({ n: handsPlayed, line, hand: banner.hand, change: stacks[0] - stackAtDeal });
      if (history.length > HISTORY_KEPT) history.shift();
      ctx.sound(top === 0 ? 'win' : 'score');
      later(result.showdown ? SHOWDOWN_S : FOLD_WIN_S, dealNext);
    }

    function closeTable(key, colour) {
      phase = 'closed';
      banner = { key, vars: {}, colour };
      later(CLOSE_S, ctx.end);
    }

    function leave() {
      if (phase === 'closed') return;
      if (phase === 'setup') return ctx.end();
      waiting = 0;
      closeTable('left', colourOf('ink'));
    }

    function drawHistory(g, colours) {
      const felt = feltColours(colours);
      g.fillStyle = 'rgba(5, 5, 7, 0.86)';
      g.fillRect(0, 40, VIEW.width, 440);
      text(g, ctx.t('historyTitle'), VIEW.width / 2, 66, 18, felt.ink, colours.font, 800);
      const shown = history.slice(-HISTORY_SHOWN).reverse();
      if (!shown.length) text(g, ctx.t('noHands'), VIEW.width / 2, 110, 14, felt.soft, colours.font, 600);
      shown.forEach((entry, i) => {
        const y = 100 + i * 30;
        const said = ctx.t(entry.line.key, { ...entry.line.vars, name: entry.line.vars?.name ? ctx.t(entry.line.vars.name) : '', n: ctx.number(entry.line.vars?.n ?? 0) });
        const line = ctx.t('historyLine', { n: entry.n, line: entry.hand ? ctx.t('withHand', { line: said, hand: ctx.t(entry.hand) }) : said });
        g.font = `600 13px ${colours.font}`;
        g.fillStyle = felt.ink;
        g.textAlign = 'left';
        g.textBaseline = 'middle';
        g.fillText(line, 16, y, VIEW.width - 120);
        const sign = entry.change > 0 ? '+' : entry.change < 0 ? '−' : '±';
        g.fillStyle = entry.change > 0 ? colours.accent : entry.change < 0 ? colours.hot : felt.soft;
        g.textAlign = 'right';
        g.fillText(ctx.t('yourChips', { change: `${sign}${ctx.number(Math.abs(entry.change))}` }), VIEW.width - 16, y);
      });
    }

    function playerActs(kind) {
      if (!myTurn()) return;
      const legal = legalActions(hand.betting);
      if (kind === 'fold' && legal.fold) play({ type: 'fold' });
      if (kind === 'call') play({ type: legal.check ? 'check' : 'call' });
      if (kind === 'raise' && legal.raise) play({ type: 'raise', to: raiseTo });
      if (kind === 'all-in' && legal.raise) play({ type: 'all-in' });
    }

    /** Raise sizes: a part of the pot after calling, on top of the bet to call, in small blinds. */
    function sized(part) {
      const { raise, call } = legalActions(hand.betting);
      const unit = hand.betting.smallBlind;
      const to = part === Infinity ? raise.max : hand.betting.currentBet + Math.round(((potTotal(hand.betting) + call) * part) / unit) * unit;
      return Math.max(raise.min, Math.min(raise.max, to));
    }

    function setRaiseFromTrack(x) {
      const { raise } = legalActions(hand.betting);
      if (!raise) return;
      const f = Math.max(0, Math.min(1, (x - boxes.track.x) / boxes.track.w));
      const step = hand.betting.smallBlind;
      const value = raise.min + (raise.max - raise.min) * f;
      raiseTo = f >= 1 ? raise.max : Math.max(raise.min, Math.min(raise.max, Math.round(value / step) * step));
    }

    function nudgeRaise(direction) {
      const { raise } = legalActions(hand.betting);
      if (!raise) return;
      raiseTo = Math.max(raise.min, Math.min(raise.max, raiseTo + direction * hand.betting.bigBlind));
    }

    // Automatic play starts at once with a random table.
    if (ctx.autoplay) sitDown(OPPONENT_CHOICES[ctx.random.int(OPPONENT_CHOICES.length)]);

    /** 1 as a card is dealt at game time `at`, down to 0 once it has slid into place. */
    const arriving = (at) => Math.max(0, 1 - (ctx.time - (at ?? -DEAL_S)) / DEAL_S);

    const toView = (x, y) => [(x - view.x) / view.scale, (y - view.y) / view.scale];

    function drawSetup(g, colours) {
      const felt = feltColours(colours);
      drawFelt(g);
      // The seats of the table being chosen, as they will be dealt in.
      const chips = ctx.number(START_STACK);
      SEAT_SPOTS[opponents].forEach((spot, i) => drawSeat(g, spot, { name: ctx.t(`name${i + 1}`), chips }, felt));
      drawSeat(g, PLAYER_SPOT, { name: ctx.t('you'), chips, w: 168 }, felt);
      text(g, ctx.t('opponents'), CENTRE.x, CENTRE.y - 64, 18, felt.ink, colours.font, 800);
      boxes.chips = chipRow(g, OPPONENT_CHOICES.map((n) => ({ label: String(n), chosen: n === opponents })), CENTRE.x, CENTRE.y - 40, colours, { width: 64 });
      const [small, big] = BLINDS[0];
      g.font = `600 14px ${colours.font}`;
      const setup = ctx.t('setupLine', { stack: ctx.number(START_STACK), small, big, n: HANDS_PER_LEVEL });
      wrapLines(g, setup, 250).forEach((line, i) => text(g, line, CENTRE.x, CENTRE.y + 36 + i * 20, 14, felt.soft, colours.font, 600));
      boxes.deal = drawButton(g, { x: 110, y: 560, w: 200, h: 60 }, { label: ctx.t('deal'), hint: '↵', primary: true }, colours);
    }

    function drawHand(g, colours) {
      const { betting, result } = hand;
      const felt = feltColours(colours);
      drawFelt(g);
      const winners = result ? result.won.map((won, seat) => won - result.returned[seat] > 0) : [];
      // At a showdown the five cards of the named hand are lit; without one, the winner's own two.
      const winning = new Set(result?.best[banner?.seat] ?? []);
      const lit = (seat, card) => (result && (result.showdown ? winning.has(card) : winners[seat]) ? felt.accent : '');
      // Pot and board.
      const inFront = betting.seats.reduce((sum, s) => sum + s.bet, 0);
      const middle = potTotal(betting) - (result ? 0 : inFront);
      if (middle > 0 && !result) text(g, ctx.t('potLine', { n: ctx.number(middle) }), CENTRE.x, CENTRE.y - 52, 15, felt.ink, colours.font, 800);
      const cw = 46;
      const gap = 6;
      const left = CENTRE.x - (cw * 5 + gap * 4) / 2;
      for (let i = 0; i < 5; i++) {
        const card = hand.board[i];
        if (card) drawCard(g, card, left + i * (cw + gap), CENTRE.y - 32, cw, 64, { arriving: arriving(dealtAt.board[i]), lit: lit(-1, card) });
        else roundedRect(g, left + i * (cw + gap), CENTRE.y - 32, cw, 64, 6, 'rgba(255, 255, 255, 0.06)');
      }

      const shown = new Set(result?.shown ?? []);
      for (let seat = 0; seat < players.length; seat++) {
        const s = betting.seats[seat];
        const spot = spotOf(seat);
        const out = s.out || (result && result.stacks[seat] === 0);
        // Cards: the player's face up and large; the others' backs, turned up at a showdown.
        if (!s.out && seat > 0) {
          const at = cardSpot(spot, 30);
          const faces = shown.has(seat) ? hand.holes[seat] : [null, null];
          faces.forEach((card, i) => drawCard(g, card, at.x + i * 32, at.y, 30, 42, { dim: s.folded, lit: lit(seat, card), arriving: arriving(dealtAt.holes) }));
        }
        if (!s.out && seat === 0) {
          hand.holes[0].forEach((card, i) => drawCard(g, card, 150 + i * 64, 356, 56, 80, { dim: s.folded, lit: lit(0, card), arriving: arriving(dealtAt.holes) }));
        }
        if (s.bet > 0 && !result) drawBet(g, betSpot(spot), ctx.number(s.bet), colours);

        let note = '';
        let noteColour = '';
        if (result && shown.has(seat)) {
          note = ctx.t(categoryKey(result.values[seat]));
          noteColour = winners[seat] ? felt.accent : felt.soft;
        } else if (s.folded) {
          note = ctx.t('fold');
          noteColour = felt.soft;
        } else if (said[seat]) {
          note = ctx.t(said[seat]);
          noteColour = ['raise', 'bet', 'all-in'].includes(said[seat]) ? felt.hot : felt.accent;
        } else if (s.allIn) {
          note = ctx.t('all-in');
          noteColour = felt.hot;
        } else if (seat === 0 && hand.board.length) {
          note = ctx.t(categoryKey(evaluateHand([...hand.holes[0], ...hand.board]))); // what the player holds so far
          noteColour = felt.soft;
        }
        if (result && winners[seat]) drawBet(g, betSpot(spot), `+${ctx.number(result.won[seat] - result.returned[seat])}`, colours);
        const chips = out ? ctx.t('out') : ctx.number(result ? result.stacks[seat] : s.stack);
        const tone = out ? 'out' : result && winners[seat] ? 'won' : betting.toAct === seat && !result ? 'turn' : '';
        const w = seat === 0 ? 168 : SEAT_BOX.w;
        drawSeat(g, spot, { name: name(seat), chips, note, noteColour, tone, w }, felt);
        if (seat === betting.button) {
          const side = spot.x < CENTRE.x || seat === 0 ? 1 : -1;
          drawDealer(g, { x: spot.x + side * (w / 2 - 4), y: spot.y + (spot.y < 100 ? 1 : -1) * (SEAT_BOX.h / 2 - 2) });
        }
      }
    }

    function statusLine() {
      if (banner) {
        const line = ctx.t(banner.key, { ...banner.vars, name: banner.vars?.name ? ctx.t(banner.vars.name) : '', n: ctx.number(banner.vars?.n ?? 0) });
        return { line: banner.hand ? ctx.t('withHand', { line, hand: ctx.t(banner.hand) }) : line, colour: banner.colour() };
      }
      if (!hand) return null;
      const seat = hand.betting.toAct;
      if (seat === 0) {
        const { call } = legalActions(hand.betting);
        return { line: call ? `${ctx.t('yourTurn')} · ${ctx.t('toCall', { n: ctx.number(call) })}` : ctx.t('yourTurn'), colour: ctx.colours.accent };
      }
      return seat > 0 ? { line: ctx.t('thinking', { name: name(seat) }), colour: ctx.colours.inkSoft } : null;
    }

    function drawControls(g, colours) {
      const status = statusLine();
      if (status) text(g, status.line, CENTRE.x, 508, 17, status.colour, colours.font, 800);
      const turn = myTurn();
      const legal = turn ? legalActions(hand.betting) : { fold: false, check: false, call: 0, raise: null };
      const sizing = turn && legal.raise && legal.raise.min < legal.raise.max;

      // Sizes: presets, then a slider between the smallest raise and all-in.
      const chosenPreset = sizing ? PRESETS.findIndex(([, part]) => sized(part) === raiseTo) : -1;
      boxes.presets = PRESETS.map(([key], i) => {
        const box = { x: 14 + i * 100, y: 532, w: 92, h: 34 };
        const chosen = i === chosenPreset;
        g.globalAlpha = sizing ? 1 : 0.3;
        roundedRect(g, box.x, box.y, box.w, box.h, 17, colours.surface || 'rgba(255, 255, 255, 0.06)');
        g.strokeStyle = chosen ? colours.accent : colours.border;
        g.lineWidth = chosen ? 2 : 1;
        g.stroke();
        text(g, ctx.t(key), box.x + box.w / 2, box.y + box.h / 2 + 1, 14, colours.ink, colours.font, 700);
        g.globalAlpha = 1;
        return box;
      });
      boxes.minus = drawButton(g, { x: 14, y: 576, w: 40, h: 40 }, { label: '−', enabled: sizing }, colours);
      boxes.plus = drawButton(g, { x: 366, y: 576, w: 40, h: 40 }, { label: '+', enabled: sizing }, colours);
      boxes.track = { x: 76, y: 576, w: 268, h: 40 };
      g.globalAlpha = sizing ? 1 : 0.3;
      roundedRect(g, boxes.track.x, 593, boxes.track.w, 6, 3, colours.border || 'rgba(255, 255, 255, 0.15)');
      if (sizing) {
        const f = (raiseTo - legal.raise.min) / (legal.raise.max - legal.raise.min);
        const knobX = boxes.track.x + f * boxes.track.w;
        roundedRect(g, boxes.track.x, 593, f * boxes.track.w, 6, 3, colours.accent);
        g.beginPath();
        g.arc(knobX, 596, 12, 0, Math.PI * 2);
        g.fillStyle = colours.accent;
        g.fill();
      }
      g.globalAlpha = 1;

      const raiseWord = hand && hand.betting.currentBet === 0 ? 'bet' : 'raiseTo';
      const buttons = [
        ['fold', { label: ctx.t('fold'), hint: 'F', enabled: legal.fold }],
        ['call', { label: ctx.t(legal.check || !turn ? 'check' : 'call'), detail: legal.call ? ctx.number(legal.call) : '', hint: 'C', enabled: turn }],
        ['raise', { label: ctx.t(raiseWord), detail: legal.raise ? ctx.number(raiseTo) : '', hint: 'R', enabled: Boolean(legal.raise), primary: Boolean(legal.raise) }],
        ['all-in', { label: ctx.t('all-in'), detail: legal.raise ? ctx.number(legal.raise.max) : '', hint: 'A', enabled: Boolean(legal.raise) }],
      ];
      boxes.actions = {};
      buttons.forEach(([kind, look], i) => {
        boxes.actions[kind] = drawButton(g, { x: 8 + i * 102, y: 630, w: 96, h: 62 }, look, colours);
      });
    }

    return {
      leaderboardValue: () => handsPlayed,
      pointer(kind, px, py) {
        const [x, y] = toView(px, py);
        if (kind === 'up') dragging = false;
        if (kind === 'move' && dragging && myTurn()) setRaiseFromTrack(x);
        if (kind !== 'down') return;
        if (phase === 'setup') {
          const chip = hitBox(boxes.chips, x, y);
          if (chip >= 0) opponents = OPPONENT_CHOICES[chip];
          if (boxes.deal && hitBox([boxes.deal], x, y) === 0) sitDown(opponents);
          return;
        }
        if (boxes.leave && hitBox([boxes.leave], x, y) === 0) return leave();
        if (boxes.history && hitBox([boxes.history], x, y) === 0) {
          showHistory = !showHistory;
          return;
        }
        if (showHistory && y < 480) {
          showHistory = false;
          return;
        }
        // A tap on the table during the payout goes straight to the next hand.
        if (phase === 'play' && hand?.result && y < 480) return dealNext();
        if (!myTurn()) return;
        const kindHit = Object.entries(boxes.actions).find(([, box]) => hitBox([box], x, y) === 0);
        if (kindHit) return playerActs(kindHit[0]);
        const { raise } = legalActions(hand.betting);
        if (!raise) return;
        const preset = hitBox(boxes.presets, x, y);
        if (preset >= 0) raiseTo = sized(PRESETS[preset][1]);
        if (hitBox([boxes.minus], x, y) === 0) nudgeRaise(-1);
        if (hitBox([boxes.plus], x, y) === 0) nudgeRaise(1);
        if (y >= boxes.track.y - 6 && y <= boxes.track.y + boxes.track.h + 6 && x >= boxes.track.x - 14 && x <= boxes.track.x + boxes.track.w + 14) {
          dragging = true;
          setRaiseFromTrack(x);
        }
      },
      key(key) {
        const lower = key.toLowerCase();
        if (phase === 'setup') {
          const count = Number(key);
          if (OPPONENT_CHOICES.includes(count)) opponents = count;
          else if (key === 'Enter' || key === ' ' || lower === 'd') sitDown(opponents);
          else return false;
          return true;
        }
        if (lower === 'h') {
          showHistory = !showHistory;
          return true;
        }
        if (KEYS[lower] === 'leave') {
          leave();
          return true;
        }
        if ((key === 'Enter' || key === ' ') && phase === 'play' && hand?.result) {
          dealNext();
          return true;
        }
        if (KEYS[lower]) {
          playerActs(KEYS[lower]);
          return true;
        }
        const nudge = { ArrowUp: 1, ArrowRight: 1, '+': 1, '=': 1, ArrowDown: -1, ArrowLeft: -1, '-': -1 }[key];
        if (nudge && myTurn()) {
          nudgeRaise(nudge);
          return true;
        }
        return false;
      },
      step() {},
      resize() {
        const scale = Math.min(ctx.width / VIEW.width, ctx.height / VIEW.height);
        view = { scale, x: (ctx.width - VIEW.width * scale) / 2, y: (ctx.height - VIEW.height * scale) / 2 };
      },
      draw() {
        const { g, colours } = ctx;
        g.clearRect(0, 0, ctx.width, ctx.height);
        g.save();
        g.translate(view.x, view.y);
        g.scale(view.scale, view.scale);
        if (phase === 'setup') drawSetup(g, colours);
        else {
          drawHand(g, colours);
          drawControls(g, colours);
          if (showHistory) drawHistory(g, colours);
          boxes.history = drawButton(g, { x: 8, y: 6, w: 92, h: 30 }, { label: ctx.t('history') }, colours);
          boxes.leave = phase === 'play' ? drawButton(g, { x: 340, y: 6, w: 72, h: 30 }, { label: ctx.t('leave') }, colours) : null;
        }
        g.restore();
      },
    };
  },
});

