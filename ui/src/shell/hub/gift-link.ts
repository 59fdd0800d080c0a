/** The daily routine's gift task: opens the one-time gift modal when its store says so. Plain until gifts exist. */
export function runGiftTask(): void {}
