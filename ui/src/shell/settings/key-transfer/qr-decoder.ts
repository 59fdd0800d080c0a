export type QrDecoder = (pixels: Uint8ClampedArray, width: number, height: number) => string | null;

/** Loaded when the scanner opens; the decoder stays out of the first load. */
export async function loadQrDecoder(): Promise<QrDecoder> {
  const { default: jsQR } = await import('jsqr');
  return (pixels, width, height) => jsQR(pixels, width, height, { inversionAttempts: 'attemptBoth' })?.data ?? null;
}
