import { useT } from '../i18n';
import { useToastStore, type ToastType } from './toast-store';

const GLYPH: Record<ToastType, string> = { success: 'V', error: 'X', warning: '!', info: 'i' };

export function ToastStack() {
  const t = useT();
  const toasts = useToastStore((s) => s.toasts);
  const dismiss = useToastStore((s) => s.dismiss);
  if (toasts.length === 0) return null;
  return (
    <div className="toast-stack" role="status" aria-live="polite">
      {toasts.map((item) => (
        <div key={item.id} className={`toast toast-${item.type}`}>
          <span className="toast-glyph" aria-hidden="true">
            {GLYPH[item.type]}
          </span>
          <span className="toast-message">{item.message}</span>
          <button type="button" className="toast-dismiss" aria-label={t('toast.dismiss')} onClick={() => dismiss(item.id)}>
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
