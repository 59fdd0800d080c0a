import { BrandMark } from '../../base/brand-mark';

export function LoadingScreen({ text }: { text: string }) {
  return (
    <main className="screen" aria-busy="true">
      <BrandMark size={56} />
      <div className="spinner" aria-hidden="true" />
      <p className="subtitle">{text}</p>
    </main>
  );
}
