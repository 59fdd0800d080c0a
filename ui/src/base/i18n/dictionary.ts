export type Locale = 'en' | 'ru';

export interface Entry {
  en: string;
  ru: string;
}

// Chat handle of the balance-notification bot; a build setting.
const BOT = (import.meta.env.VITE_TELEGRAM_BOT ?? '').trim() || '@tapquarry_bot';

export const DICTIONARY: Readonly<Record<string, Entry>> = {
  // Sign-in
  'auth.title': { en: 'Brenvale', ru: 'Brenvale' },
  'auth.subtitle': { en: 'Tapquarry', ru: 'Tapquarry' },
  'auth.walletLabel': { en: 'Wallet Name', ru: 'Имя кошелька' },
  'auth.walletHint': { en: 'Enter your BV Wallet name — not the address', ru: 'Введите имя кошелька BV Wallet — не адрес' },
  'auth.walletPlaceholder': { en: 'alice', ru: 'alice' },
  'auth.startMining': { en: 'Start Mining', ru: 'Начать майнинг' },
  'auth.connecting': { en: 'Connecting...', ru: 'Подключение...' },
  'auth.playWithoutMining': { en: 'Play without mining', ru: 'Играть без майнинга' },
  'auth.playWithoutMiningHint': {
    en: 'No key confirmation — play games and get hours only',
    ru: 'Без подтверждения ключей — только игры и часы',
  },
  'auth.footer': { en: 'Tap-to-Earn on Brenvale blockchain', ru: 'Tap-to-Earn на блокчейне Brenvale' },
  'auth.minerContract': { en: 'Miner Contract', ru: 'Контракт майнера' },
  'auth.autoUnavailable': { en: 'Auto-resolution unavailable', ru: 'Автоопределение недоступно' },
  'auth.autoUnavailableDesc': {
    en: 'The name service is not available on this network. Enter your Miner Contract address manually.',
    ru: 'Сервис имён недоступен в этой сети. Введите адрес контракта майнера вручную.',
  },
  'auth.walletNotFound': { en: 'Wallet not found', ru: 'Кошелёк не найден' },
  'auth.walletNotFoundDesc': {
    en: 'This network has no active wallet with a miner under this name. Go back and check the name in BV Wallet, or enter your Miner Contract address.',
    ru: 'В этой сети нет активного кошелька с майнером под этим именем. Вернитесь и проверьте имя в BV Wallet или введите адрес контракта майнера.',
  },
  'auth.nameIsAddress': {
    en: 'This is an address, not a wallet name. Enter the name your wallet has in BV Wallet.',
    ru: 'Это адрес, а не имя кошелька. Введите имя, которое у кошелька в BV Wallet.',
  },
  'auth.nameNotLatin1': {
    en: 'The wallet link can carry Latin letters, digits and Western European characters only. Enter the name as BV Wallet shows it.',
    ru: 'Ссылка для кошелька передаёт только латинские буквы, цифры и западноевропейские символы. Введите имя так, как его показывает BV Wallet.',
  },
  'auth.minerAddressLabel': { en: 'Miner Contract Address', ru: 'Адрес контракта майнера' },
  'auth.validAddress': { en: '✓ Valid address format', ru: '✓ Формат адреса верный' },
  'auth.invalidAddress': {
    en: 'Enter a valid address: 0:followed by 64 hex characters',
    ru: 'Введите корректный адрес: 0: и 64 шестнадцатеричных символа',
  },
  'auth.step2': { en: 'Step 2 of 2', ru: 'Шаг 2 из 2' },
  'auth.confirmInWallet': { en: 'Confirm in Wallet', ru: 'Подтвердите в кошельке' },
  'auth.tapToOpen': { en: 'Tap the button to open BV Wallet and confirm', ru: 'Нажмите кнопку, чтобы открыть BV Wallet и подтвердить' },
  'auth.scanQR': { en: 'Scan this QR code with your BV Wallet app', ru: 'Отсканируйте этот QR-код в приложении BV Wallet' },
  'auth.copyLink': { en: 'Copy link', ru: 'Скопировать ссылку' },
  'auth.linkCopied': { en: '✓ Copied', ru: '✓ Скопировано' },
  'auth.openInBrowser': { en: 'Open in browser', ru: 'Открыть в браузере' },
  'auth.openWallet': { en: 'Open BV Wallet', ru: 'Открыть BV Wallet' },
  'auth.alreadyConfirmedHint': {
    en: 'Already confirmed keys in BV Wallet? Tap to continue.',
    ru: 'Уже подтвердили ключи в BV Wallet? Нажмите, чтобы продолжить.',
  },
  'auth.confirmedInWallet': { en: "I've confirmed in Wallet", ru: 'Я подтвердил в кошельке' },
  'auth.waitingConfirm': { en: 'Waiting for confirmation...', ru: 'Ожидание подтверждения...' },
  'auth.existingKeysWarning': {
    en: "If BV Wallet already has mining keys registered on this wallet, remove them in Wallet settings first — otherwise the new keys won't propagate.",
    ru: 'Если в BV Wallet для этого кошелька уже зарегистрированы ключи майнинга, сначала удалите их в настройках кошелька — иначе новые ключи не применятся.',
  },
  'auth.preQrChecklist.title': { en: 'Before scanning the QR, make sure:', ru: 'Перед сканированием QR убедитесь, что:' },
  'auth.preQrChecklist.1': {
    en: '1. BV Wallet is installed and open on this device',
    ru: '1. BV Wallet установлен и открыт на этом устройстве',
  },
  'auth.preQrChecklist.2': {
    en: '2. BV Wallet has the wallet selected with the same name you entered',
    ru: '2. В BV Wallet выбран кошелёк с тем же именем, что вы ввели',
  },
  'auth.preQrChecklist.3': {
    en: '3. If this wallet already has mining keys registered — remove them before adding new ones',
    ru: '3. Если у этого кошелька уже есть ключи майнинга — удалите их перед добавлением новых',
  },
  'auth.qrHint': {
    en: "Camera can't read the QR? Use a QR-scanner app and paste the link.",
    ru: 'Камера не читает QR? Используйте приложение-сканер и вставьте ссылку.',
  },
  'auth.crossPlatformWarning': {
    en: 'Keys are tied to the platform you confirmed on. If you set them in the desktop app, re-confirm again on the web/APK build.',
    ru: 'Ключи привязаны к платформе, на которой вы их подтвердили. Если вы настроили их в настольном приложении, подтвердите их заново в веб-версии или APK.',
  },
  'auth.genKeys': { en: 'Generating mining keys...', ru: 'Генерация ключей майнинга...' },
  'auth.secureConnection.title': { en: 'Secure connection needed', ru: 'Нужно защищённое соединение' },
  'auth.secureConnection.body': {
    en: 'This page is open over an insecure connection, so it cannot keep your mining key safe. Open it over https to start mining. You can still play without mining.',
    ru: 'Страница открыта по незащищённому соединению и не может надёжно хранить ключ майнинга. Откройте её по https, чтобы начать майнинг. Играть без майнинга можно и так.',
  },

  // Update prompt
  'update.badge': { en: '★ Update available', ru: '★ Доступно обновление' },
  'update.requiredBadge': { en: 'Update required', ru: 'Требуется обновление' },
  'update.outdatedSubline': { en: 'v{current} is outdated', ru: 'v{current} устарела' },
  'update.unsupported': {
    en: 'Version v{current} is no longer supported. Please update to continue.',
    ru: 'Версия v{current} больше не поддерживается. Обновите приложение, чтобы продолжить.',
  },
  'update.ctaWeb': { en: 'Update', ru: 'Обновить' },
  'update.ctaDownload': { en: 'Download', ru: 'Скачать' },
  'update.sublineWeb': { en: 'Reload will apply the new version', ru: 'Перезагрузка применит новую версию' },
  'update.sublineDeskapp': {
    en: 'The update downloads, installs and restarts the app',
    ru: 'Обновление загрузится, установится и перезапустит приложение',
  },
  'update.sublineApk': { en: 'APK download will start', ru: 'Начнётся загрузка APK' },
  'update.dismiss': { en: 'Dismiss', ru: 'Скрыть' },
  'update.platformWeb': { en: 'BROWSER', ru: 'БРАУЗЕР' },
  'update.platformDeskapp': { en: 'LINUX', ru: 'LINUX' },
  'update.platformApk': { en: 'ANDROID', ru: 'ANDROID' },
  'update.notesHeader': { en: "What's new:", ru: 'Что нового:' },
  'update.installerReady': {
    en: 'Once the installer downloads — close the app to run the update.',
    ru: 'Когда установщик загрузится — закройте приложение, чтобы запустить обновление.',
  },
  'update.quitAndInstall': { en: 'Quit & Install', ru: 'Выйти и установить' },
  'update.downloading': { en: 'Downloading… {percent}%', ru: 'Загрузка… {percent}%' },
  'update.installing': { en: 'Verifying and installing…', ru: 'Проверка и установка…' },
  'update.restarting': { en: 'Restarting…', ru: 'Перезапуск…' },

  // Mining panel
  'mining.hoursUnit': { en: 'h', ru: 'ч' },
  'mining.minutesUnit': { en: 'min', ru: 'мин' },
  'mining.needKeys': { en: 'Set Keys', ru: 'Настроить ключи' },
  'mining.needKeysHint': { en: 'Confirm in BV Wallet', ru: 'Подтвердите в BV Wallet' },
  'mining.keysBrokenBanner': {
    en: 'Mining is failing: keys not registered.',
    ru: 'Майнинг не работает: ключи не зарегистрированы.',
  },
  'mining.keysBrokenCTA': { en: 'Re-install keys', ru: 'Переустановить ключи' },

  // Transactions list
  'tx.clear': { en: 'clear', ru: 'очистить' },
  'tx.verified': { en: 'verified', ru: 'подтв.' },
  'tx.unconfirmed': { en: 'unconfirmed', ru: 'не подтв.' },
  'tx.pending': { en: 'pending', ru: 'в ожидании' },
  'tx.err': { en: 'err', ru: 'ошиб.' },
  'tx.tapsNotConfirmed': { en: 'Taps not confirmed by chain', ru: 'Тапы не подтверждены блокчейном' },
  'tx.nodeOverload': { en: 'Node overload or epoch reset', ru: 'Перегрузка нод или сброс эпохи' },
  'tx.waitingConfirmation': { en: 'Waiting for blockchain confirmation…', ru: 'Ожидание подтверждения блокчейна…' },
  'tx.empty': { en: 'Transactions will appear here', ru: 'Здесь появятся транзакции' },
  'tx.emptyHint': { en: 'after your first mining session', ru: 'после первой сессии майнинга' },
  'tx.taps': { en: 'taps', ru: 'тапов' },

  // Common
  'common.back': { en: 'Back', ru: 'Назад' },
  'common.continue': { en: 'Continue', ru: 'Продолжить' },
  'common.error': { en: 'Error', ru: 'Ошибка' },
  'common.loading': { en: 'Loading...', ru: 'Загрузка...' },
  'common.retry': { en: 'Retry', ru: 'Повторить' },
  'common.tryAgain': { en: 'Try again', ru: 'Попробовать снова' },

  // Navigation
  'nav.mining': { en: 'Mining', ru: 'Майнинг' },
  'nav.games': { en: 'Games', ru: 'Игры' },
  'nav.leaders': { en: 'Leaders', ru: 'Лидеры' },
  'nav.profile': { en: 'Profile', ru: 'Профиль' },
  'nav.settings': { en: 'Settings', ru: 'Настройки' },

  // Hub, dashboard, migration
  'hub.title': { en: 'Tapquarry', ru: 'Tapquarry' },
  'hub.guestMode': { en: 'Play Mode', ru: 'Игровой режим' },
  'hub.guestModeHint': {
    en: 'Mining is off. Confirm your keys in BV Wallet to enable automatic mining.',
    ru: 'Майнинг выключен. Подтвердите ключи в BV Wallet, чтобы включить автоматический майнинг.',
  },
  'hub.guestConnectWallet': { en: 'Start Mining', ru: 'Начать майнинг' },
  'dash.logout': { en: 'Logout', ru: 'Выйти' },
  'migration.title': { en: 'Mining Keys Update', ru: 'Обновление ключей майнинга' },
  'migration.body': {
    en:
      'App ID has changed in this version. New mining keys are required.\n\n' +
      '1. Open BV Wallet → Settings\n' +
      '2. Delete previous Mining Keys (if any)\n' +
      '3. Press "Continue" and complete the setup again',
    ru:
      'В этой версии изменился ID приложения. Нужны новые ключи майнинга.\n\n' +
      '1. Откройте BV Wallet → Настройки\n' +
      '2. Удалите прежние ключи майнинга (если есть)\n' +
      '3. Нажмите «Продолжить» и пройдите настройку заново',
  },
  'migration.continue': { en: 'Continue', ru: 'Продолжить' },

  // Settings
  'settings.account': { en: 'Account', ru: 'Аккаунт' },
  'settings.wallet': { en: 'Wallet', ru: 'Кошелёк' },
  'settings.miner': { en: 'Miner', ru: 'Майнер' },
  'settings.hours': { en: 'Hours', ru: 'Часы' },
  'settings.audio': { en: 'Audio', ru: 'Звук' },
  'settings.textSize': { en: 'Text size', ru: 'Размер текста' },
  'settings.textNormal': { en: 'Normal', ru: 'Обычный' },
  'settings.textBig': { en: 'Big', ru: 'Крупный' },
  'settings.textHuge': { en: 'Huge', ru: 'Огромный' },
  'settings.language': { en: 'Language', ru: 'Язык' },
  'settings.notifications': { en: 'Notifications', ru: 'Уведомления' },
  'settings.openTg': { en: 'Subscribe in Telegram', ru: 'Подписаться в Telegram' },
  'settings.advanced': { en: 'Advanced', ru: 'Дополнительно' },
  'settings.tgDesc': {
    en:
      `${BOT} will message you each time your locked TORQ balance changes (mining rewards).\n` +
      'Tap the button — Telegram opens and the bot confirms your subscription automatically. The link is valid for 10 minutes.',
    ru:
      `${BOT} будет писать вам каждый раз, когда меняется ваш заблокированный баланс TORQ (награды за майнинг).\n` +
      'Нажмите кнопку — откроется Telegram, и бот автоматически подтвердит подписку. Ссылка действует 10 минут.',
  },

  // Leaderboard
  'leaders.title': { en: 'Leaders', ru: 'Лидеры' },
  'leaders.tab.mining': { en: 'Mining', ru: 'Майнинг' },
  'leaders.tab.games': { en: 'Games', ru: 'Игры' },
  'leaders.period.all': { en: 'All time', ru: 'За всё время' },
  'leaders.period.today': { en: 'Today', ru: 'Сегодня' },
  'leaders.period.week': { en: 'Week', ru: 'Неделя' },
  'leaders.period.month': { en: 'Month', ru: 'Месяц' },
  'leaders.metric.taps': { en: 'Taps', ru: 'Тапы' },
  'leaders.metric.hours': { en: 'Hours', ru: 'Часы' },
  'leaders.metric.torq': { en: 'TORQ', ru: 'TORQ' },
  'leaders.metric.streak': { en: 'Streak', ru: 'Серия' },
  'leaders.tapsShort': { en: 'taps', ru: 'тапов' },
  'leaders.hoursShort': { en: 'h', ru: 'ч' },
  'leaders.torqShort': { en: 'TORQ', ru: 'TORQ' },
  'leaders.daysShort': { en: 'd', ru: 'д' },
  'leaders.myPlace': { en: 'Your place', ru: 'Ваше место' },
  'leaders.empty': {
    en: 'No miners yet. Start Auto Mining to land on the leaderboard.',
    ru: 'Пока нет майнеров. Запустите автомайнинг, чтобы попасть в таблицу лидеров.',
  },
  'leaders.rewards.title': { en: 'Top Rewards', ru: 'Награды лидерам' },
  'leaders.rewards.intro': {
    en: 'Make the top-3 — get bonus mining hours on your balance.',
    ru: 'Попадите в топ-3 — получите бонусные часы майнинга на баланс.',
  },
  'leaders.rewards.weeklyTitle': { en: 'Every week', ru: 'Каждую неделю' },
  'leaders.rewards.weeklyDesc': { en: '🥇 50 hours · 🥈 30 hours · 🥉 20 hours', ru: '🥇 50 часов · 🥈 30 часов · 🥉 20 часов' },
  'leaders.rewards.monthlyTitle': { en: 'Every month', ru: 'Каждый месяц' },
  'leaders.rewards.monthlyDesc': {
    en: '🥇 200 hours · 🥈 100 hours · 🥉 50 hours',
    ru: '🥇 200 часов · 🥈 100 часов · 🥉 50 часов',
  },
  'leaders.payouts.title': { en: 'Leaderboard Rewards', ru: 'Награды таблицы лидеров' },
  'leaders.payouts.subtitle': { en: 'You made the top! Reward: +{hours} hours', ru: 'Вы в топе! Награда: +{hours} ч' },
  'leaders.payouts.claim': { en: 'Claim', ru: 'Забрать' },

  // Mining screen
  'mining.status.mining': { en: 'Mining', ru: 'Майнинг идёт' },
  'mining.status.starting': { en: 'Starting', ru: 'Запуск' },
  'mining.status.stopping': { en: 'Stopping', ru: 'Остановка' },
  'mining.status.restartSoon': { en: 'Next session soon', ru: 'Скоро следующая сессия' },
  'mining.status.error': { en: 'Needs attention', ru: 'Нужно внимание' },
  'mining.status.idle': { en: 'Idle', ru: 'Ожидание' },
  'mining.toNextEpoch': { en: 'to next epoch', ru: 'до следующей эпохи' },
  'mining.stop': { en: 'Stop mining', ru: 'Остановить майнинг' },
  'mining.autoRestartSoon': { en: 'Auto-restart soon', ru: 'Скоро автоперезапуск' },
  'mining.epochLength': { en: '5.5 min epoch', ru: 'Эпоха 5,5 мин' },
  'mining.starting': { en: 'Starting…', ru: 'Запуск…' },
  'mining.start': { en: 'Start mining', ru: 'Начать майнинг' },
  'mining.panel': { en: 'Mining', ru: 'Майнинг' },
  'mining.tapsToday': { en: 'Taps today', ru: 'Тапы сегодня' },
  'mining.hoursToday': { en: 'Hours today', ru: 'Часы сегодня' },
  'mining.lockedTorq': { en: 'Locked TORQ', ru: 'TORQ заблокировано' },
  'mining.unlockedTorq': { en: 'Unlocked TORQ', ru: 'TORQ разблокировано' },
  'mining.tapSpeed': { en: 'Tap speed', ru: 'Скорость тапов' },
  'mining.tapSpeedHint': { en: 'Higher = faster taps. Applies next session.', ru: 'Больше — быстрее тапы. Действует со следующей сессии.' },
  'mining.tapsSent': { en: 'Taps sent', ru: 'Отправлено тапов' },
  'mining.fromThisDevice': { en: 'from this device', ru: 'с этого устройства' },
  'mining.started': { en: 'Started', ru: 'Начало' },
  'mining.transactions': { en: 'Transactions', ru: 'Транзакции' },
  'mining.networkEpoch': { en: 'Network epoch', ru: 'Эпоха сети' },
  'mining.networkEpochNo': { en: 'Network Epoch #{n}', ru: 'Эпоха сети №{n}' },
  'mining.resetsIn': { en: 'resets in', ru: 'сброс через' },
  'mining.epochCredit': { en: 'data: Brenvale network', ru: 'данные: сеть Brenvale' },
  'mining.epochDetails': { en: '📊 details →', ru: '📊 подробнее →' },
  'mining.unconfirmedHint': { en: 'The chain counted none of these taps (node overload or an epoch reset)', ru: 'Блокчейн не засчитал эти тапы (перегрузка нод или сброс эпохи)' },
  'time.now': { en: 'now', ru: 'сейчас' },
  'time.hoursMinutes': { en: '{h}h {m}m', ru: '{h} ч {m} мин' },
  'time.minutesSeconds': { en: '{m}m {s}s', ru: '{m} мин {s} с' },
  'time.seconds': { en: '{s}s', ru: '{s} с' },
  'time.secondsAgo': { en: '{n}s ago', ru: '{n} с назад' },
  'time.minutesAgo': { en: '{n}m ago', ru: '{n} мин назад' },
  'time.hoursAgo': { en: '{n}h ago', ru: '{n} ч назад' },

  // Hub and profile
  'hub.skinShop': { en: 'Skin Shop', ru: 'Магазин скинов' },
  'hub.settings': { en: 'Settings', ru: 'Настройки' },
  'hub.mainNav': { en: 'Main', ru: 'Главное меню' },
  'hub.hoursChipTitle': { en: 'Your hours balance — press to copy it', ru: 'Ваш баланс часов — нажмите, чтобы скопировать' },
  'hub.copied': { en: '✓ copied', ru: '✓ скопировано' },
  'profile.title': { en: 'Profile', ru: 'Профиль' },
  'profile.guest': { en: 'guest', ru: 'гость' },
  'profile.streak': { en: '🔥 {n}-day streak', ru: '🔥 серия {n} дн.' },
  'profile.hourBank': { en: 'Hour bank', ru: 'Банк часов' },
  'profile.minFuel': { en: '≈ {n} min fuel', ru: '≈ {n} мин топлива' },
  'profile.earnedTotal': { en: 'Earned in total', ru: 'Заработано всего' },
  'profile.earnedToday': { en: 'Earned today', ru: 'Заработано сегодня' },
  'profile.cookieStreak': { en: '🥠 Cookie Streak', ru: '🥠 Серия печенек' },
  'profile.day': { en: '{n} day', ru: '{n} дн.' },
  'profile.days': { en: '{n} days', ru: '{n} дн.' },
  'profile.settings': { en: 'Settings', ru: 'Настройки' },
  'profile.logout': { en: '↪ Logout', ru: '↪ Выйти' },
  'profile.back': { en: '← Back', ru: '← Назад' },
  'profile.backLabel': { en: 'Back to profile', ru: 'Назад в профиль' },

  // Onboarding
  'onboarding.playTitle': { en: 'Play games, earn hours', ru: 'Играйте и зарабатывайте часы' },
  'onboarding.playText': { en: 'Each minute spent in a game adds hours to your bank. Hours fuel automining — it runs in the background, even when you\'re not playing.', ru: 'Каждая минута в игре добавляет часы в ваш банк. Часы питают автомайнинг — он идёт в фоне, даже когда вы не играете.' },
  'onboarding.mineTitle': { en: 'Start automining', ru: 'Запустите автомайнинг' },
  'onboarding.mineText': { en: 'Tap Start in the Mining tab. The hub will mine TORQ automatically — keep coming back for your daily Fortune Cookie to grow your streak and unlock new themes.', ru: 'Нажмите «Старт» на вкладке «Майнинг». Хаб будет добывать TORQ сам — заходите каждый день за печенькой с предсказанием, чтобы растить серию и открывать новые темы.' },
  'onboarding.skip': { en: 'Skip', ru: 'Пропустить' },
  'onboarding.continue': { en: 'Continue →', ru: 'Далее →' },
  'onboarding.done': { en: 'Got it', ru: 'Понятно' },
  'onboarding.count': { en: 'Step {step} of {n}', ru: 'Шаг {step} из {n}' },

  // Settings
  'settings.totalEarned': { en: 'Total earned', ru: 'Заработано всего' },
  'settings.music': { en: 'Music', ru: 'Музыка' },
  'settings.sfx': { en: 'SFX', ru: 'Звуки' },
  'settings.reconfirmKeys': { en: 'Re-confirm keys', ru: 'Подтвердить ключи заново' },
  'settings.showKeysQr': { en: 'Show keys QR', ru: 'Показать QR ключей' },
  'settings.scanKeysQr': { en: 'Scan keys QR', ru: 'Сканировать QR ключей' },
  'settings.tgPreparing': { en: 'Preparing link…', ru: 'Готовлю ссылку…' },
  'settings.tgOpening': { en: '✓ Opening Telegram', ru: '✓ Открываю Telegram' },
  'settings.tgPgMissing': { en: 'Wait a minute and try again — we are registering your mining address in the background (required for TORQ tracking).', ru: 'Подождите минуту и попробуйте снова — мы регистрируем ваш адрес майнинга в фоне (это нужно для учёта TORQ).' },
  'settings.tgFailed': { en: 'Subscription failed: ', ru: 'Не удалось подписаться: ' },
  'settings.tgUnknown': { en: 'unknown', ru: 'неизвестная ошибка' },
  'settings.tgReady': { en: 'Open Telegram — the bot will confirm your subscription. Link is valid for 10 minutes.', ru: 'Откройте Telegram — бот подтвердит подписку. Ссылка действует 10 минут.' },
  'settings.privacy': { en: 'Privacy & Data', ru: 'Конфиденциальность и данные' },
  'settings.stats': { en: 'Anonymous usage stats', ru: 'Анонимная статистика' },
  'settings.statsNote1': { en: 'Helps us see which features people use and fix bugs faster. Only the app version, the platform (web, Deskapp or APK) and event names such as', ru: 'Помогает понять, какими функциями пользуются, и быстрее исправлять ошибки. Отправляются только версия приложения, платформа (web, Deskapp или APK) и названия событий, например' },
  'settings.statsNote2': { en: 'and', ru: 'и' },
  'settings.statsNote3': { en: ' are sent. No mining keys, addresses, balances, or chat content. ~5 KB of traffic per day.', ru: '. Никаких ключей майнинга, адресов, балансов и переписки. ~5 КБ трафика в день.' },
  'settings.optOut': { en: 'Tap to opt out', ru: 'Нажмите, чтобы отключить' },
  'settings.optIn': { en: 'Tap to opt in', ru: 'Нажмите, чтобы включить' },
  'settings.updates': { en: 'Update notifications', ru: 'Уведомления об обновлениях' },
  'settings.updatesNote': { en: 'Show a banner when a new version is out. Critical (forced) updates are always shown regardless.', ru: 'Показывать баннер, когда выходит новая версия. Критические (обязательные) обновления показываются всегда.' },
  'settings.tapToEnable': { en: 'Tap to enable', ru: 'Нажмите, чтобы включить' },
  'settings.tapToMute': { en: 'Tap to mute', ru: 'Нажмите, чтобы выключить' },

  // Key transfer
  'keys.noneTitle': { en: 'No keys to share', ru: 'Нет ключей для передачи' },
  'keys.noneText': { en: 'You need to confirm mining keys before showing a QR.', ru: 'Сначала подтвердите ключи майнинга, потом показывайте QR.' },
  'keys.ok': { en: 'OK', ru: 'ОК' },
  'keys.showTitle': { en: 'Show on the new device', ru: 'Покажите на новом устройстве' },
  'keys.qrLabel': { en: 'Key transfer QR', ru: 'QR для передачи ключей' },
  'keys.qrLoading': { en: 'Loading QR…', ru: 'Загрузка QR…' },
  'keys.showHint': { en: 'Open Tapquarry on the other device → Settings → Scan QR.', ru: 'Откройте Tapquarry на другом устройстве → Настройки → Сканировать QR.' },
  'keys.refresh': { en: 'Refreshes every 60s. {n}s until refresh.', ru: 'Обновляется каждые 60 с. До обновления {n} с.' },
  'keys.close': { en: 'Close', ru: 'Закрыть' },
  'keys.cameraUnavailable': { en: 'Camera not available: {message}. Use manual paste below.', ru: 'Камера недоступна: {message}. Вставьте текст вручную ниже.' },
  'keys.imported': { en: 'Keys imported', ru: 'Ключи импортированы' },
  'keys.pasteTitle': { en: 'Paste QR text', ru: 'Вставьте текст QR' },
  'keys.pasteText': { en: 'The camera scanner is not available. On the other device, long-press the QR text, choose Copy, and paste it here.', ru: 'Сканер камеры недоступен. На другом устройстве нажмите и удерживайте текст QR, выберите «Копировать» и вставьте его сюда.' },
  'keys.cancel': { en: 'Cancel', ru: 'Отмена' },
  'keys.import': { en: 'Import', ru: 'Импортировать' },
  'keys.pointCamera': { en: 'Point camera at QR', ru: 'Наведите камеру на QR' },
  'keys.expired': { en: 'QR expired. Ask the other device to regenerate.', ru: 'QR устарел. Попросите другое устройство создать новый.' },
  'keys.wrongPrefix': { en: 'Not a Tapquarry QR. Check that you are scanning the right code.', ru: 'Это не QR Tapquarry. Проверьте, тот ли код вы сканируете.' },
  'keys.malformed': { en: 'QR malformed. Try regenerating.', ru: 'QR повреждён. Создайте его заново.' },
};
