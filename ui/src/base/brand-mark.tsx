/** The gem mark, drawn inline so the first screen needs no extra request. */
export function BrandMark({ size = 72 }: { size?: number }) {
  return (
    <svg className="brand-mark" width={size} height={size} viewBox="0 0 64 64" aria-hidden="true">
      <defs>
        <linearGradient id="bm-body" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#ffd66b" />
          <stop offset="1" stopColor="#ff7a2f" />
        </linearGradient>
        <linearGradient id="bm-facet" x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#fff3c4" />
          <stop offset="1" stopColor="#ffb347" />
        </linearGradient>
      </defs>
      <path d="M32 6 L55 23 L32 58 L9 23 Z" fill="url(#bm-body)" />
      <path d="M32 6 L42 23 L32 58 L22 23 Z" fill="url(#bm-facet)" opacity="0.55" />
      <path d="M9 23 H55" stroke="#050405" strokeWidth="2" strokeOpacity="0.45" />
      <path d="M22 23 L32 6 L42 23" fill="none" stroke="#fff8e1" strokeWidth="1.3" strokeOpacity="0.7" />
    </svg>
  );
}
