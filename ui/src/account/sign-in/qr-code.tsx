import { useEffect, useState, type ReactNode } from 'react';

interface Matrix {
  size: number;
  path: string;
}

/** One path of unit squares; the SVG's viewBox scales it to the drawn size. */
async function encode(text: string, level: QrLevel): Promise<Matrix> {
  // Only the waiting screen and the key-transfer dialog need the encoder, so it stays out of the first load.
  const { default: qrcode } = await import('qrcode-generator');
  const qr = qrcode(0, level);
  qr.addData(text, 'Byte');
  qr.make();
  const size = qr.getModuleCount();
  let path = '';
  for (let row = 0; row < size; row += 1) {
    for (let col = 0; col < size; col += 1) {
      if (!qr.isDark(row, col)) continue;
      // Runs of dark modules in a row become one rectangle.
      let end = col;
      while (end + 1 < size && qr.isDark(row, end + 1)) end += 1;
      path += `M${col} ${row}h${end - col + 1}v1h-${end - col + 1}z`;
      col = end;
    }
  }
  return { size, path };
}

type QrLevel = 'L' | 'M' | 'Q' | 'H';

interface QrCodeProps {
  text: string;
  size?: number;
  label: string;
  level?: QrLevel;
  dark?: string;
  /** Shown until the encoder has loaded; an empty tile by default. */
  loading?: ReactNode;
}

/** QR code, dark on white, no quiet zone of its own: the tile around it provides one. */
export function QrCode({ text, size = 200, label, level = 'H', dark = '#000000', loading }: QrCodeProps) {
  const [matrix, setMatrix] = useState<{ text: string; m: Matrix } | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let live = true;
    encode(text, level).then(
      (m) => live && setMatrix({ text, m }),
      (err: unknown) => {
        console.error('[KeySetup] QR encoding failed:', err);
        if (live) setFailed(true);
      },
    );
    return () => {
      live = false;
    };
  }, [text, level]);

  if (failed) return null;
  if (!matrix || matrix.text !== text) {
    return (
      <div className="si-qr-placeholder" style={{ width: size, height: size }} aria-busy="true">
        {loading}
      </div>
    );
  }
  const { size: modules, path } = matrix.m;
  return (
    <svg
      className="si-qr"
      role="img"
      aria-label={label}
      width={size}
      height={size}
      viewBox={`0 0 ${modules} ${modules}`}
      shapeRendering="crispEdges"
      data-modules={modules}
    >
      <rect width={modules} height={modules} fill="#ffffff" />
      <path d={path} fill={dark} />
    </svg>
  );
}
