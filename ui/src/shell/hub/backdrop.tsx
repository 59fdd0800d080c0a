import { useEffect, useState } from 'react';
import { BACKDROP_FADE_MS, BACKDROP_IMAGES, BACKDROP_ROTATE_MS } from './backdrop-images';

// One rotation for every backdrop on screen, so the strip and the view behind it agree.
let startIndex: number | null = null;

/** The current backdrop image: a random first one, then every five minutes the next, faded. */
export function useBackdrop(): { src: string; fading: boolean } {
  startIndex ??= Math.floor(Math.random() * BACKDROP_IMAGES.length);
  const [index, setIndex] = useState(startIndex);
  const [fading, setFading] = useState(false);

  useEffect(() => {
    let swap: ReturnType<typeof setTimeout> | undefined;
    const rotate = setInterval(() => {
      setFading(true);
      swap = setTimeout(() => {
        setIndex((i) => {
          const next = (i + 1) % BACKDROP_IMAGES.length;
          startIndex = next;
          return next;
        });
        setFading(false);
      }, BACKDROP_FADE_MS);
    }, BACKDROP_ROTATE_MS);
    return () => {
      clearInterval(rotate);
      clearTimeout(swap);
    };
  }, []);

  return { src: BACKDROP_IMAGES[index], fading };
}

/** Artwork behind content; a warm gradient stands in while an image is missing or loading. */
export function Backdrop({ className = '' }: { className?: string }) {
  const { src, fading } = useBackdrop();
  const [failed, setFailed] = useState<string | null>(null);
  return (
    <div className={`backdrop ${className}`} aria-hidden="true">
      {failed !== src && (
        <img
          key={src}
          className={`backdrop-img${fading ? ' is-fading' : ''}`}
          src={src}
          alt=""
          decoding="async"
          onError={() => setFailed(src)}
        />
      )}
      <div className="backdrop-shade" />
    </div>
  );
}
