// Star Tap: a 30-second round of tapping stars. Speaks the hub's game message protocol.
(() => {
  const ROUND_MS = 30000;
  const SPAWN_MS = 650;
  const STAR_LIFE_MS = 1400;
  const GAME_ID = 'star-tap';

  const texts = {
    en: { score: 'Score', time: 'Time', hint: 'Tap the stars before they fade!', play: 'Play', final: 'Your score', again: 'Play again', exit: 'Back to hub', paused: 'Paused' },
    ru: { score: 'Очки', time: 'Время', hint: 'Лови звёзды, пока не погасли!', play: 'Играть', final: 'Ваш результат', again: 'Ещё раз', exit: 'В хаб', paused: 'Пауза' },
  };

  const $ = (id) => document.getElementById(id);
  const field = $('field');
  const embedded = window.parent !== window;
  const hub = { walletName: '', apiBase: '' };

  let score = 0;
  let playedMs = 0;       // round time that actually ran (pauses excluded)
  let running = false;
  let paused = false;
  let lastTick = 0;
  let sinceSpawn = 0;
  let frame = 0;

  function send(type, payload) {
    if (embedded) window.parent.postMessage(payload ? { type, payload } : { type }, '*');
  }

  function setLocale(locale) {
    const dict = texts[locale] || texts.en;
    document.documentElement.lang = texts[locale] ? locale : 'en';
    document.querySelectorAll('[data-text]').forEach((el) => {
      const text = dict[el.dataset.text];
      if (text) el.textContent = text;
    });
  }

  function setTheme(tokens) {
    if (!tokens || typeof tokens !== 'object') return;
    const root = document.documentElement.style;
    if (typeof tokens.bg === 'string') root.setProperty('--bg', tokens.bg);
    if (typeof tokens.ink === 'string') root.setProperty('--ink', tokens.ink);
    if (typeof tokens.accent === 'string') root.setProperty('--accent', tokens.accent);
    if (typeof tokens.fontBody === 'string') root.setProperty('--font', tokens.fontBody);
  }

  function spawnStar() {
    const star = document.createElement('button');
    star.className = 'star';
    star.type = 'button';
    star.textContent = '★';
    star.style.left = `${8 + Math.random() * 84}%`;
    star.style.top = `${8 + Math.random() * 84}%`;
    star.dataset.born = String(playedMs);
    star.addEventListener('pointerdown', () => {
      if (!running || paused) return;
      const age = playedMs - Number(star.dataset.born);
      score += age < 500 ? 15 : 10; // quick taps are worth more
      $('score').textContent = String(score);
      star.remove();
    });
    field.appendChild(star);
  }

  function tick(now) {
    if (!running) return;
    if (!paused) {
      const step = Math.min(now - lastTick, 250);
      playedMs += step;
      sinceSpawn += step;
      if (sinceSpawn >= SPAWN_MS) {
        sinceSpawn = 0;
        spawnStar();
      }
      field.querySelectorAll('.star').forEach((star) => {
        const age = playedMs - Number(star.dataset.born);
        star.style.opacity = String(Math.max(0, 1 - age / STAR_LIFE_MS));
        if (age >= STAR_LIFE_MS) star.remove();
      });
      $('time').textContent = String(Math.max(0, Math.ceil((ROUND_MS - playedMs) / 1000)));
      if (playedMs >= ROUND_MS) return finish();
    }
    lastTick = now;
    frame = requestAnimationFrame(tick);
  }

  function start() {
    score = 0;
    playedMs = 0;
    sinceSpawn = SPAWN_MS;
    field.replaceChildren();
    $('score').textContent = '0';
    $('start').hidden = true;
    $('over').hidden = true;
    running = true;
    lastTick = performance.now();
    frame = requestAnimationFrame(tick);
  }

  function finish() {
    running = false;
    cancelAnimationFrame(frame);
    field.replaceChildren();
    $('final').textContent = String(score);
    $('over').hidden = false;
    send('game:ended', { duration: Math.round(playedMs / 1000), score, mode: 'classic' });
    submitScore();
  }

  // Best scores also go to the game's own leaderboard when the hub told us who plays.
  // The hub posts it: only the hub holds the player's key.
  function submitScore() {
    if (!hub.walletName || score <= 0) return;
    send('game:submit-score', { path: `/${GAME_ID}/leaderboard`, score });
  }

  function setPaused(value) {
    paused = value;
    $('paused').hidden = !(value && running);
  }

  window.addEventListener('message', (event) => {
    if (!embedded || event.source !== window.parent) return;
    const data = event.data;
    if (!data || typeof data.type !== 'string') return;
    const payload = data.payload || {};
    switch (data.type) {
      case 'hub:theme': setTheme(payload.tokens); break;
      case 'hub:locale': setLocale(payload.locale); break;
      case 'hub:wallet':
        if (typeof payload.walletName === 'string') hub.walletName = payload.walletName;
        if (typeof payload.apiBase === 'string') hub.apiBase = payload.apiBase.replace(/\/+$/, '');
        if (typeof payload.locale === 'string') setLocale(payload.locale);
        break;
      case 'hub:pause': setPaused(true); break;
      case 'hub:resume': setPaused(false); break;
      default: break;
    }
  });

  $('play').addEventListener('click', start);
  $('again').addEventListener('click', start);
  $('exit').addEventListener('click', () => send('game:exit'));

  send('game:ready');
  send('game:request-locale');
})();
