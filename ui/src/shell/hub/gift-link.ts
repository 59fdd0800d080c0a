import { useGiftStore } from '../../media';

/** The daily routine's gift task: the one-time arcade skin, unless it was seen or is showing. */
export function runGiftTask(): void {
  const gift = useGiftStore.getState();
  if (gift.shouldShowGift() && !gift.isOpen) gift.open('arcade');
}
