import { BrandMark } from './brand-mark';

export function App() {
  return (
    <main className="screen">
      <BrandMark />
      <h1 className="title">Tapquarry</h1>
      <p className="subtitle">Play games, earn hours, mine TORQ on the Brenvale network.</p>
    </main>
  );
}
