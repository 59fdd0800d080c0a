import type { ReactNode } from 'react';
import { BrandMark } from '../brand-mark';

/** Stand-in for a screen whose feature is not built yet. */
export function PlaceholderScreen({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <main className="screen" data-placeholder={title}>
      <BrandMark size={56} />
      <h1 className="title">{title}</h1>
      {children}
    </main>
  );
}
