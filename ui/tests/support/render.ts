import { act, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  host: HTMLElement;
  /** The element matching the selector; throws when there is none. */
  get<T extends Element = HTMLElement>(selector: string): T;
  /** The button whose visible text or aria label equals the text. */
  button(text: string): HTMLButtonElement;
  click(target: Element): void;
  unmount(): void;
}

/** Text a reader sees: decorative (aria-hidden) parts left out. */
function visibleText(element: Element): string {
  const copy = element.cloneNode(true) as Element;
  copy.querySelectorAll('[aria-hidden="true"]').forEach((e) => e.remove());
  return copy.textContent?.trim() ?? '';
}

/** Renders into a fresh attached element; drawing and clicks are wrapped in act(). */
export function render(element: ReactElement): Rendered {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const root = createRoot(host);
  act(() => root.render(element));
  const get = <T extends Element>(selector: string): T => {
    const found = host.querySelector<T>(selector);
    if (!found) throw new Error(`no ${selector} in: ${host.innerHTML.slice(0, 400)}`);
    return found;
  };
  return {
    host,
    get,
    button(text) {
      const found = [...host.querySelectorAll('button')].find(
        (b) => visibleText(b) === text || b.getAttribute('aria-label') === text,
      );
      if (!found) throw new Error(`no button "${text}" in: ${host.innerHTML.slice(0, 400)}`);
      return found;
    },
    click(target) {
      act(() => (target as HTMLElement).click());
    },
    unmount() {
      act(() => root.unmount());
      host.remove();
    },
  };
}
